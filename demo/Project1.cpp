// velbrant-demo: the demo program (Project1).
//
//   velbrant-demo                      opens the form and runs until it is closed; without real
//                                      windows it says so and runs the tour instead
//   velbrant-demo --tour DIR           runs the tour headless: DIR/NN-step.png and DIR/index.html
//   velbrant-demo --play SCRIPT [--screen WxH] [--dpi N]
//                                      runs a player script on the demo's form, headless
//   --scheme NAME                      the look (classic, light, dark, contrast-dark,
//                                      contrast-light, desktop); default $VELBRANT_SCHEME, else
//                                      desktop in real windows and classic headless
//   velbrant-demo --version            prints the version
#include "demo/DemoDesktop.h"
#include "demo/Tour.h"
#include "demo/Unit1.h"

#include "drive/play/Player.h"

#include "platform/accessibility/AccessibilityBridge.h"
#include "platform/backends/native/NativeDesktop.h"
#include "platform/core/Exceptions.h"
#include "platform/forms/Application.h"
#include "platform/forms/FormReader.h"
#include "platform/gdi/Gdi.h"
#include "platform/look/SchemeChoice.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/WindowTable.h"
#include "support/KvLayeredWindows.h"
#include "velbrant/Version.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace {

using namespace vb;

constexpr const char* kUsage =
    "usage: velbrant-demo [--tour DIR | --play SCRIPT [--screen WxH] [--dpi N]] [--scheme NAME] | --version\n";

struct Options {
    enum class Mode { Run, Tour, Play } mode = Mode::Run;
    std::string path;
    TSize screen{1024, 768};
    int pixelsPerInch = 96;
    std::optional<std::string> scheme;
};

std::optional<TSize> parseScreen(const std::string& Text) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(Text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return std::nullopt;
    // As large as a window may be, as for velbrant play.
    if (w < 64 || h < 64 || w > kMaxWindowSide || h > kMaxWindowSide) return std::nullopt;
    return TSize{w, h};
}

// Parses the command line; nullopt after printing what is wrong.
std::optional<Options> parse(int Argc, char** Argv) {
    Options o;
    bool screenGiven = false;
    bool dpiGiven = false;
    for (int i = 1; i < Argc; ++i) {
        const std::string a = Argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= Argc) {
                std::cerr << "velbrant-demo: " << a << " needs a value\n" << kUsage;
                return std::nullopt;
            }
            return std::string(Argv[++i]);
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (a == "--version") {
            std::cout << "velbrant-demo " << kVersion << "\n";
            std::exit(0);
        } else if ((a == "--tour" || a == "--play") && o.mode == Options::Mode::Run) {
            auto v = value();
            if (!v) return std::nullopt;
            o.mode = a == "--tour" ? Options::Mode::Tour : Options::Mode::Play;
            o.path = *v;
        } else if (a == "--screen") {
            auto v = value();
            if (!v) return std::nullopt;
            auto size = parseScreen(*v);
            if (!size) {
                std::cerr << "velbrant-demo: --screen " << *v << ": expected WIDTHxHEIGHT, each 64 to " << kMaxWindowSide << "\n";
                return std::nullopt;
            }
            o.screen = *size;
            screenGiven = true;
        } else if (a == "--dpi") {
            auto v = value();
            if (!v) return std::nullopt;
            int dpi = 0;
            char rest = 0;
            if (std::sscanf(v->c_str(), "%d%c", &dpi, &rest) != 1 || dpi < 24 || dpi > 960) {
                std::cerr << "velbrant-demo: --dpi " << *v << ": expected pixels per inch, 24 to 960\n";
                return std::nullopt;
            }
            o.pixelsPerInch = dpi;
            dpiGiven = true;
        } else if (a == "--scheme") {
            auto v = value();
            if (!v) return std::nullopt;
            if (!IsSchemeName(*v)) {
                std::string names;
                for (const std::string& n : SchemeNames()) names += (names.empty() ? "" : ", ") + n;
                std::cerr << "velbrant-demo: --scheme " << *v << ": not a scheme (use " << names << ")\n";
                return std::nullopt;
            }
            o.scheme = *v;
        } else {
            std::cerr << "velbrant-demo: unexpected argument " << a << "\n" << kUsage;
            return std::nullopt;
        }
    }
    if ((screenGiven || dpiGiven) && o.mode != Options::Mode::Play) {
        std::cerr << "velbrant-demo: " << (screenGiven ? "--screen" : "--dpi") << " goes with --play\n" << kUsage;
        return std::nullopt;
    }
    return o;
}

std::string defaultTourFolder() { return (std::filesystem::temp_directory_path() / "velbrant-demo-tour").string(); }

void printHandles(const char* When, const GdiCounts& C) {
    std::cout << "drawing handles " << When << ": " << C.Total() << " (dc " << C.dc << ", font " << C.font
              << ", brush " << C.brush << ", pen " << C.pen << ", region " << C.region << ", bitmap " << C.bitmap
              << ")\n";
}

int run(const Options& Parsed) {
    // A script is read before anything is made, so a bad one runs nothing.
    std::optional<play::Script> script;
    if (Parsed.mode == Options::Mode::Play) script = play::ReadScript(Parsed.path);

    DemoDesktop d = Parsed.mode == Options::Mode::Run
                        ? MakeDemoDesktop({1024, 768}, Parsed.scheme)
                        : MakeHeadlessDemoDesktop(Parsed.screen, Parsed.pixelsPerInch, Parsed.scheme);
    Options::Mode mode = Parsed.mode;
    std::string folder = Parsed.path;
    if (mode == Options::Mode::Run && !d.real) {
        folder = defaultTourFolder();
        std::cout << "velbrant-demo: " << d.whyNotReal << "; running the tour into " << folder << " instead\n";
        mode = Options::Mode::Tour;
    }
    // The layered-window probe looks at the desktop's backend, so it runs once the desktop exists.
    InitKvLayeredWindows();
    const GdiCounts before = GdiObjectCounts();
    int status = 0;
    {
        TApplication application;
        application.Initialize();
        // A choice of ours, beside what the form stores: message boxes carry the demo's name as
        // their title instead of the program file's.
        application.SetTitle("Velbrant Demo");
        UseBuiltInFormDescriptions(application);
        // The form description names the bar menu classes, and TForm1 with its methods.
        RegisterVelbrantClasses();
        RegisterUnit1Classes();
        application.CreateForm(Form1);
        switch (mode) {
        case Options::Mode::Run:
            // Screen readers see the demo once assistive technology is on (docs/accessibility.md).
            AccessibilityBridge::Start();
            application.Run();
            // A display that went away ends the program with a message and a failure.
            if (const std::string lost = LostDisplay(*d.desktop); !lost.empty()) {
                std::cerr << "velbrant-demo: " << lost << "\n";
                status = 1;
            }
            break;
        case Options::Mode::Tour: {
            const TourResult tour = RunTour(application, *d.desktop, folder);
            for (const TourShot& shot : tour.shots) std::cout << shot.file << "\n";
            std::cout << tour.index << "\n";
            break;
        }
        case Options::Mode::Play:
            status = play::RunScript(*script, application, *d.desktop, {&std::cout, &std::cerr});
            break;
        }
    }
    if (mode == Options::Mode::Tour) {
        printHandles("before the form", before);
        printHandles("after the form is gone", GdiObjectCounts());
    }
    // What went to standard output must have arrived there (a full device, a closed pipe).
    if (!std::cout.flush()) {
        std::cerr << "velbrant-demo: Cannot write to standard output\n";
        status = 1;
    }
    return status;
}

} // namespace

int main(int Argc, char** Argv) {
    const std::optional<Options> options = parse(Argc, Argv);
    if (!options) return 2;
    try {
        return run(*options);
    } catch (const play::EScriptError& e) {
        std::cerr << e.Message() << "\n";
        return 2;
    } catch (const vb::Exception& e) {
        std::cerr << "velbrant-demo: " << e.Message() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "velbrant-demo: " << e.what() << "\n";
    }
    return 1;
}
