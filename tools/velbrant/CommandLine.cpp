/*
 * Turns the command line into a call of one of four commands and an exit status. RunTool describes
 * the commands to CLI11, which fills the variables of each; texts such as X,Y stay strings until
 * the parse has succeeded and are then read by the Parse functions. Those throw on bad input, and
 * the handlers at the end of RunTool print the error to Err and give status 1. A command that ran
 * ends in outputWritten, so it does not report success when its output was lost.
 */
#include "tools/velbrant/CommandLine.h"

#include "platform/core/OutputFile.h"

#include "platform/look/SchemeChoice.h"

#include "tools/velbrant/FormFile.h"
#include "tools/velbrant/Play.h"
#include "tools/velbrant/Render.h"
#include "tools/velbrant/ToolError.h"
#include "tools/velbrant/View.h"

#include "platform/windows/Windows.h"
#include "velbrant/Version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <new>
#include <ostream>

namespace vb::tool {
namespace {

// Both ends fit in 32 bits, so the casts at the end of ParsePoint lose nothing.
constexpr int kMaxCoordinate = 100000;

// Strips spaces and tabs only; a text of nothing else becomes empty.
std::string trim(std::string_view S) {
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
    return std::string(S);
}

// A whole decimal integer, or nothing.
std::optional<long long> parseInteger(std::string_view S) {
    const std::string t = trim(S);
    if (t.empty()) return std::nullopt;
    long long value = 0;
    const char* first = t.data();
    // from_chars takes a leading minus but not a plus, so a plus is skipped by hand.
    if (*first == '+') ++first;
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
    // from_chars stops at the first character it cannot use, so the end must be tested: "12a"
    // stops early and gives nothing. A number too large for long long sets ec.
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

void writeText(const std::string& Path, const std::string& Text) { WriteOutputFile(Path, Text); }

// What went to standard output must have arrived there (a full device, a closed pipe): the
// status, or 1 with a message.
int outputWritten(int Status, std::ostream& Out, std::ostream& Err) {
    // A stream remembers earlier failed writes, so this one test covers the whole output. On
    // failure the 1 replaces any Status.
    if (Out.flush()) return Status;
    Err << "velbrant: Cannot write to standard output\n";
    return 1;
}

} // namespace

TPoint ParsePoint(std::string_view Text, std::string_view Option) {
    const auto comma = Text.find(',');
    std::optional<long long> x, y;
    // Without a comma both values stay empty and the first check throws. "1,2,3" fails there too:
    // the split is at the first comma, and "2,3" is not an integer.
    if (comma != std::string_view::npos) {
        x = parseInteger(Text.substr(0, comma));
        y = parseInteger(Text.substr(comma + 1));
    }
    if (!x || !y)
        throw EToolError(std::string(Option) + " " + std::string(Text) + ": expected X,Y (two integers, such as 100,100)");
    if (*x < -kMaxCoordinate || *x > kMaxCoordinate || *y < -kMaxCoordinate || *y > kMaxCoordinate)
        throw EToolError(std::string(Option) + " " + std::string(Text) + ": each coordinate lies between " +
                         std::to_string(-kMaxCoordinate) + " and " + std::to_string(kMaxCoordinate));
    return {static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y)};
}

TSize ParseScreenSize(std::string_view Text) {
    // Either case of x parts the sides, and parseInteger trims blanks round each number, so "1024
    // X 768" reads like "1024x768".
    const auto x = Text.find_first_of("xX");
    std::optional<long long> w, h;
    if (x != std::string_view::npos) {
        w = parseInteger(Text.substr(0, x));
        h = parseInteger(Text.substr(x + 1));
    }
    if (!w || !h) throw EToolError("--screen " + std::string(Text) + ": expected WxH (such as 1024x768)");
    if (*w < 1 || *h < 1 || *w > kMaxWindowSide || *h > kMaxWindowSide)
        throw EToolError("--screen " + std::string(Text) + ": each side lies between 1 and " + std::to_string(kMaxWindowSide));
    return {static_cast<std::int32_t>(*w), static_cast<std::int32_t>(*h)};
}

// Blank text gives the empty set, as none does. Inside a list none is refused: "cut,none" throws.
TMenuEffects ParseEffects(std::string_view Text) {
    TMenuEffects effects;
    const std::string all = trim(Text);
    if (all.empty() || all == "none") return effects;
    std::string_view rest = all;
    for (;;) {
        // For "cut, shadow" the first pass takes cut and leaves " shadow"; the second finds no
        // comma, takes the rest and ends. After "cut," the second name is empty and throws.
        const auto comma = rest.find(',');
        const std::string name = trim(rest.substr(0, comma));
        if (name == "cut")
            effects.Include(meCutCorners);
        else if (name == "shadow")
            effects.Include(meDropShadow);
        else
            throw EToolError("--effects " + all + ": " + (name.empty() ? std::string("an empty name") : "'" + name + "'") +
                             " is not an effect (use cut, shadow, both as cut,shadow, or none)");
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return effects;
}

namespace {

constexpr const char* kSchemeHelp =
    "The look: classic, light, dark, contrast-dark, contrast-light or desktop (default $VELBRANT_SCHEME, else classic)";
constexpr const char* kSchemeHelpReal =
    "The look: classic, light, dark, contrast-dark, contrast-light or desktop (default $VELBRANT_SCHEME, else desktop)";

// CLI11 runs this during the parse and reads an empty result as accepted and any other text as the
// error to show.
const CLI::Validator schemeCheck(
    [](std::string& name) -> std::string {
        if (IsSchemeName(name)) return {};
        std::string names;
        for (const std::string& n : SchemeNames()) names += (names.empty() ? "" : ", ") + n;
        return "'" + name + "' is not a scheme (use " + names + ")";
    },
    "SCHEME");

} // namespace

int RunTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
    CLI::App app{"Preview and inspect the bar menus of a form file: render, resave and play work on a desktop in "
                 "memory, view shows the form in a real window.",
                 "velbrant"};
    // Exactly one command must be given, which is why the last branch of the dispatch can take
    // resave without a test.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("velbrant ") + kVersion, "Print the version and exit");

    // CLI11 keeps references to these variables and writes to them during the parse, so they have
    // to live until then.
    RenderOptions render;
    std::string popupText, effectsText, screenText;
    // Optional, so that a given 0 differs from an option left out.
    std::optional<int> alpha;
    std::optional<int> drop;
    CLI::App* renderCommand = app.add_subcommand("render", "Open a menu of a form and write a screenshot, its bar and a report");
    renderCommand->add_option("FORM", render.FormPath, "The form file")->required();
    renderCommand->add_option("--menu", render.MenuName, "The popup menu to open, by component name");
    renderCommand->add_option("--popup", popupText, "Screen point X,Y for the popup menu (default 100,100)");
    renderCommand->add_option("--drop", drop, "Open the drop-down of the main menu's N-th visible top-level item (from 0)");
    // Each --hover takes one name, so a FORM after it is not swallowed; TakeAll keeps the names of
    // all the repeats.
    renderCommand->add_option("--hover", render.Hover, "Move the pointer over this item (by name); repeat for more")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    renderCommand->add_flag("--flat", render.Flat, "Set the component's FlatMenu");
    renderCommand->add_option("--alpha", alpha, "Set the component's MenuAlpha (0 to 255)");
    renderCommand->add_option("--effects", effectsText, "Set MenuEffects: cut, shadow, cut,shadow or none");
    renderCommand->add_option("--png", render.PngPath, "Write a screenshot of the desktop as PNG");
    renderCommand->add_option("--bar-png", render.BarPngPath, "Write the component's bar buffer as PNG");
    renderCommand->add_option("--json", render.JsonPath, "Write the report as JSON (- for standard output)");
    renderCommand->add_option("--screen", screenText, "Desktop size WxH (default 1024x768)");
    renderCommand->add_option("--dpi", render.PixelsPerInch, "Desktop pixels per inch (default 96)")
        ->check(CLI::Range(24, 960));
    renderCommand->add_option("--scheme", render.Scheme, kSchemeHelp)->check(schemeCheck);
    renderCommand->add_flag("--lenient", render.Lenient,
                            "Read classes and properties this program lacks as stand-ins and skipped lines");

    std::string resavePath, resaveOut;
    CLI::App* resaveCommand = app.add_subcommand("resave", "Read a form file and write it back in normal form");
    resaveCommand->add_option("FORM", resavePath, "The form file")->required();
    resaveCommand->add_option("-o,--output", resaveOut, "Write here instead of standard output");
    bool resaveLenient = false;
    resaveCommand->add_flag("--lenient", resaveLenient,
                            "Read classes and properties this program lacks as stand-ins and skipped lines, and write them back unchanged");

    PlayFormOptions play;
    std::string playScreen;
    CLI::App* playCommand = app.add_subcommand("play", "Run a script of input on a form (see docs/player.md)");
    playCommand->add_option("FORM", play.FormPath, "The form file")->required();
    playCommand->add_option("SCRIPT", play.ScriptPath, "The script: one step a line")->required();
    playCommand->add_option("--screen", playScreen, "Desktop size WxH (default 1024x768)");
    playCommand->add_option("--dpi", play.PixelsPerInch, "Desktop pixels per inch (default 96)")
        ->check(CLI::Range(24, 960));
    playCommand->add_option("--scheme", play.Scheme, kSchemeHelp)->check(schemeCheck);

    ViewOptions view;
    CLI::App* viewCommand = app.add_subcommand("view", "Show the form in a real window (Wayland or X11), its menus live");
    viewCommand->add_option("FORM", view.FormPath, "The form file")->required();
    viewCommand->add_option("--display", view.Display, "An X display to use instead of the one the environment names");
    viewCommand->add_option("--scheme", view.Scheme, kSchemeHelpReal)->check(schemeCheck);
    viewCommand->add_flag("--watch", view.Watch,
                          "Read the form again whenever its file is saved; one that does not read leaves the last on screen");

    // Args[0] is the program name. A first word that is no command gets its own message before
    // CLI11 sees it; options, which start with '-', pass on. A new command has to be added to this
    // test and to the message, or it is refused.
    if (Args.size() > 1 && !Args[1].empty() && Args[1][0] != '-' && Args[1] != "render" && Args[1] != "resave" &&
        Args[1] != "play" && Args[1] != "view") {
        Err << "velbrant: unknown command " << Args[1] << " (use render, resave, play or view)\n";
        return 1;
    }
    try {
        // CLI11 takes the arguments without the program name, last one first.
        std::vector<std::string> reversed(Args.rbegin(), Args.rend());
        // For velbrant render a.vfm the vector holds a.vfm, render, velbrant, so the program name
        // is at the back.
        if (!reversed.empty()) reversed.pop_back();
        // CLI11 reports help and version by throwing too. Their classes derive from ParseError, so
        // their handlers have to come before its own.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        Out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        Out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        Out << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        Err << "velbrant: " << e.what() << "\n";
        // The hint is added when no command was recognised or something required is missing; other
        // errors, such as a --dpi of 10, already say what is wrong.
        if (app.get_subcommands().empty() || e.get_name() == "RequiredError") Err << "Run velbrant --help for the usage.\n";
        return 1;
    }

    try {
        if (renderCommand->parsed()) {
            if (!popupText.empty()) render.PopupAt = ParsePoint(popupText, "--popup");
            // count tells --effects none, which asks for an empty set, from no --effects at all,
            // which leaves render.Effects alone.
            if (renderCommand->count("--effects")) render.Effects = ParseEffects(effectsText);
            if (!screenText.empty()) render.Screen = ParseScreenSize(screenText);
            render.Alpha = alpha;
            render.Drop = drop;
            RenderToFiles(render, Out, Err);
        } else if (playCommand->parsed()) {
            if (!playScreen.empty()) play.Screen = ParseScreenSize(playScreen);
            return outputWritten(PlayForm(play, Out, Err), Out, Err);
        } else if (viewCommand->parsed()) {
            return outputWritten(View(view, Out, Err), Out, Err);
        } else {
            // The whole text exists before writing starts, so a form that fails to read leaves the
            // output file as it was.
            const std::string text = ResaveFormFile(resavePath, resaveLenient, Err);
            if (resaveOut.empty())
                Out << text;
            else
                writeText(resaveOut, text);
        }
        return outputWritten(0, Out, Err);
    } catch (const Exception& e) {
        Err << "velbrant: " << e.Message() << "\n";
    } catch (const std::bad_alloc&) {
        Err << "velbrant: out of memory\n";
    } catch (const std::exception& e) {
        Err << "velbrant: " << e.what() << "\n";
    }
    return 1;
}

} // namespace vb::tool
