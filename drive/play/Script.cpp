/*
 * Reads the player's script language: text goes in, a list of checked steps comes out. Parser cuts
 * the text into lines, skips blank and comment lines and turns each other line into a Step; the
 * first mistake throws EScriptError with path and line, so a bad script yields no steps at all.
 * Key names go through ParseKeyChord, whose counterpart KeyChordName writes a chord back as text
 * from the same name table. Numbers are range-checked while still wide and narrowed afterwards.
 */
#include "drive/play/Script.h"

#include "platform/core/Format.h"
#include "platform/forms/FormReader.h"
#include "platform/text/TextLayout.h"
#include "platform/windows/Messages.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vb::play {
namespace {

// Only space and tab separate words; other control characters count as part of a word.
bool isBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view trim(std::string_view S) {
    while (!S.empty() && isBlank(S.front())) S.remove_prefix(1);
    while (!S.empty() && isBlank(S.back())) S.remove_suffix(1);
    return S;
}

// The sizes are compared first because std::equal would otherwise read past the end of a shorter
// B.
bool equalNoCase(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold for bytes
               // above 127; hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The words of a line, split at blanks.
std::vector<std::string_view> words(std::string_view S) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < S.size()) {
        while (i < S.size() && isBlank(S[i])) ++i;
        const std::size_t start = i;
        while (i < S.size() && !isBlank(S[i])) ++i;
        // Blanks at the end of S leave i equal to start, and no empty word is added: "10  20 "
        // gives just 10 and 20.
        if (i > start) out.push_back(S.substr(start, i - start));
    }
    return out;
}

// Reads S as a decimal number, or gives nothing when S holds anything else or does not fit a long
// long.
std::optional<long long> integer(std::string_view S) {
    long long value = 0;
    const char* first = S.data();
    const char* last = S.data() + S.size();
    // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here. A
    // plus alone is then empty and refused.
    if (first != last && *first == '+') ++first;
    if (first == last) return std::nullopt;
    auto [end, ec] = std::from_chars(first, last, value);
    // Without the test of end, "12x" would pass as 12.
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

// Whether the bytes are well-formed UTF-8: the decoder gives U+FFFD for a malformed sequence after
// consuming one byte, and for a real U+FFFD after three.
bool validUtf8(std::string_view S) {
    for (std::size_t i = 0; i < S.size();) {
        const std::size_t start = i;
        // DecodeUtf8At moves i forward itself. A stray byte FF gives the replacement character
        // after one byte, so 1 is not 3 and the text is refused.
        if (DecodeUtf8At(S, i) == kReplacementChar && i - start != 3) return false;
    }
    return true;
}

struct NamedKey {
    const char* name;
    UINT vk;
};

// The order counts for keys with two names: KeyChordName takes the first match, so VK_RETURN is
// written Return and VK_ESCAPE Escape. Letters, digits and F1 to F12 are computed and not listed.
constexpr NamedKey kNamedKeys[] = {
    {"Return", VK_RETURN}, {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Esc", VK_ESCAPE},
    {"Tab", VK_TAB},       {"Space", VK_SPACE},  {"Backspace", VK_BACK}, {"Insert", VK_INSERT},
    {"Delete", VK_DELETE}, {"Up", VK_UP},        {"Down", VK_DOWN},      {"Left", VK_LEFT},
    {"Right", VK_RIGHT},   {"Home", VK_HOME},    {"End", VK_END},        {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT}, {"Apps", VK_APPS},    {"Ctrl", VK_CONTROL},   {"Alt", VK_MENU},
    {"Shift", VK_SHIFT},
};

// Name must not be empty, since its first character is read without a test; ParseKeyChord makes
// sure of that.
std::optional<UINT> keyOfName(std::string_view Name) {
    if (Name.size() == 1) {
        const auto c = static_cast<unsigned char>(Name[0]);
        // The virtual key codes of letters and digits equal their ASCII codes, capitals for
        // letters: "x" and "X" both give 'X'.
        if (std::isalpha(c)) return static_cast<UINT>(std::toupper(c));
        if (std::isdigit(c)) return static_cast<UINT>(c);
        return std::nullopt;
    }
    for (const NamedKey& k : kNamedKeys)
        if (equalNoCase(Name, k.name)) return k.vk;
    // A lone F was taken as a letter above, so Name[1] exists here. F12 gives 12 and so VK_F1 +
    // 11; the tests on Name[1] refuse spellings such as F05 and F+5, which integer would accept.
    if ((Name[0] == 'F' || Name[0] == 'f') && Name.size() <= 3) {
        const auto n = integer(Name.substr(1));
        if (n && *n >= 1 && *n <= 12 && Name[1] != '+' && Name[1] != '0') return VK_F1 + static_cast<UINT>(*n - 1);
    }
    return std::nullopt;
}

class Parser {
public:
    explicit Parser(const std::string& Path) : path_(Path) {}

    Script Parse(std::string_view Text) {
        Script script;
        script.Path = path_;
        int line = 0;
        std::size_t at = 0;
        // With <= a last line without a line break is handled like the others. For "a\n" the
        // second round sees an empty line at offset 2 and the third finds at as 3 and stops; an
        // empty text gives a script without steps.
        while (at <= Text.size()) {
            std::size_t end = Text.find('\n', at);
            if (end == std::string_view::npos) end = Text.size();
            std::string_view content = Text.substr(at, end - at);
            ++line;
            at = end + 1;
            // Lets scripts with CRLF line ends read the same as those with LF alone.
            if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
            // Blank and comment lines are counted too, so fail and Step::Line name the line an
            // editor shows.
            line_ = line;
            // Blanks at the end stay: they belong to the text of a type step.
            const std::string_view trimmed = trim(content);
            // A # starts a comment only as the first non-blank character; further on it belongs to
            // the step, as in typed text.
            if (trimmed.empty() || trimmed.front() == '#') continue;
            // Everything before the first non-blank character is blank, so find hits exactly the
            // start of the command and only leading blanks are dropped.
            script.Steps.push_back(parseLine(content.substr(content.find(trimmed.front()))));
        }
        return script;
    }

private:
    // Never returns, which is why callers may use an optional's value right after a failed test
    // has called it.
    [[noreturn]] void fail(const std::string& Message) const {
        throw EScriptError(path_ + ":" + std::to_string(line_) + ": " + Message);
    }

    // Text starts with a non-blank character, so the command is not empty. Command words are
    // matched with their case: Move is unknown.
    Step parseLine(std::string_view Text) {
        const auto blank = std::find_if(Text.begin(), Text.end(), isBlank);
        const std::string_view command = Text.substr(0, static_cast<std::size_t>(blank - Text.begin()));
        const std::string_view rest = trim(Text.substr(command.size()));
        // rest and args are two readings of the same text: most commands take args, shot and dump
        // take rest whole, and type goes back to Text.
        const std::vector<std::string_view> args = words(rest);
        Step step;
        step.Line = line_;
        const std::string name(command);
        if (name == "move") {
            step.Kind = StepKind::Move;
            if (args.size() != 2) fail("move needs X Y (a screen point)");
            step.At = point(args[0], args[1]);
        } else if (name == "click" || name == "down" || name == "up") {
            step.Kind = name == "click" ? StepKind::Click : name == "down" ? StepKind::Down : StepKind::Up;
            if (args.size() < 2 || args.size() > 3) fail(name + " needs X Y and, for another button than the left one, right or middle");
            step.At = point(args[0], args[1]);
            // Without a third word step.Button keeps the value a new Step has.
            if (args.size() == 3) {
                if (args[2] == "right")
                    step.Button = MouseButton::Right;
                else if (args[2] == "middle")
                    step.Button = MouseButton::Middle;
                else if (args[2] == "left")
                    step.Button = MouseButton::Left;
                else
                    fail(std::string("'").append(ShortForMessage(args[2])).append("' is not a mouse button (use right, middle or left)"));
            }
        } else if (name == "wheel") {
            step.Kind = StepKind::Wheel;
            if (args.size() != 3) fail("wheel needs X Y N (N notches, positive away from the user)");
            step.At = point(args[0], args[1]);
            const auto n = integer(args[2]);
            if (!n) fail("'" + ShortForMessage(args[2]) + "' is not a number of notches");
            // Compared before the cast to int, so a huge number is refused and not cut down to one
            // that looks valid.
            if (*n < -kMaxNotches || *n > kMaxNotches)
                fail("wheel " + ShortForMessage(args[2]) + ": the notches lie between " + std::to_string(-kMaxNotches) +
                     " and " + std::to_string(kMaxNotches));
            step.Notches = static_cast<int>(*n);
        } else if (name == "key") {
            step.Kind = StepKind::Key;
            if (args.size() != 1) fail("key needs one key name, such as Return, Alt+F4 or Ctrl+Shift+X");
            const auto chord = ParseKeyChord(args[0]);
            // ParseKeyChord only says that the name is bad; keyProblem goes over it again to find
            // which part.
            if (!chord) fail("'" + ShortForMessage(args[0]) + "' is not a key (" + keyProblem(args[0]) + ")");
            step.Key = *chord;
        } else if (name == "type") {
            step.Kind = StepKind::Type;
            // The rest of the line after one blank, blanks in it kept.
            std::string_view typed = Text.substr(command.size());
            // Exactly one blank goes: "type" followed by two blanks and "a" types a blank and then
            // a. A line with nothing after that blank fails.
            if (!typed.empty()) typed.remove_prefix(1);
            if (typed.empty()) fail("type needs the text to type");
            // Checked while parsing, so bad text is reported before the first step runs.
            if (!validUtf8(typed)) fail("the text to type is not UTF-8");
            step.Text = std::string(typed);
        } else if (name == "wait") {
            step.Kind = StepKind::Wait;
            if (args.size() != 1) fail("wait needs MS (milliseconds)");
            const auto ms = integer(args[0]);
            if (!ms) fail("'" + ShortForMessage(args[0]) + "' is not a number of milliseconds");
            // The cast keeps the comparison signed whatever type the limit has.
            if (*ms < 0 || *ms > static_cast<long long>(kMaxWaitMs))
                fail("wait " + ShortForMessage(args[0]) + ": the milliseconds lie between 0 and " + std::to_string(kMaxWaitMs));
            step.Milliseconds = static_cast<std::uint32_t>(*ms);
        } else if (name == "shot" || name == "dump") {
            step.Kind = name == "shot" ? StepKind::Shot : StepKind::Dump;
            // The path is the whole rest of the line, so it may contain blanks without quotes. A
            // lone - is passed on as it is; the player gives it a meaning for dump.
            if (rest.empty()) fail(name + " needs the path of the file to write");
            step.Text = std::string(rest);
        } else {
            fail("unknown command '" + ShortForMessage(name) + "' (use move, click, down, up, wheel, key, type, wait, shot or dump)");
        }
        return step;
    }

    TPoint point(std::string_view X, std::string_view Y) const {
        // Braces evaluate from left to right, so when both are wrong the message is about X.
        return {coordinate(X), coordinate(Y)};
    }

    std::int32_t coordinate(std::string_view S) const {
        const auto v = integer(S);
        if (!v) fail("'" + ShortForMessage(S) + "' is not a coordinate (an integer)");
        if (*v < -kMaxCoordinate || *v > kMaxCoordinate)
            fail("coordinate " + ShortForMessage(S) + " lies outside -" + std::to_string(kMaxCoordinate) + " to " +
                 std::to_string(kMaxCoordinate));
        return static_cast<std::int32_t>(*v);
    }

    // Splits Text in the same way as ParseKeyChord and must be kept in step with it. "Foo+X"
    // blames Foo as a modifier, "Ctrl+Foo" blames Foo as a key name.
    static std::string keyProblem(std::string_view Text) {
        std::string_view last = Text;
        for (;;) {
            const auto plus = last.find('+');
            if (plus == std::string_view::npos || plus + 1 == last.size()) break;
            const std::string_view modifier = last.substr(0, plus);
            if (!equalNoCase(modifier, "Ctrl") && !equalNoCase(modifier, "Alt") && !equalNoCase(modifier, "Shift"))
                return ShortForMessage(modifier) + " is not Ctrl, Alt or Shift";
            last.remove_prefix(plus + 1);
        }
        return ShortForMessage(last) +
               " is not a key name: use a letter, a digit, Return, Escape, Tab, Space, Up, Down, Left, Right, Home, "
               "End, Apps or F1 to F12, with Ctrl+, Alt+ or Shift+ before it";
    }

    // A reference: the path given to the constructor must outlive the parser.
    const std::string& path_;
    int line_ = 0;
};

} // namespace

// Takes modifiers off the front until no + with text after it is left; the remainder is the key.
// "ctrl+shift+x" collects kmCtrl and kmShift and ends with X. Order and repeats of modifiers make
// no difference, and a modifier name alone, such as "Shift", is a key itself.
std::optional<KeyChord> ParseKeyChord(std::string_view Text) {
    KeyChord chord;
    std::string_view rest = Text;
    for (;;) {
        const auto plus = rest.find('+');
        // A trailing + is the key itself only when nothing follows it ("Ctrl++" is not a name).
        if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
        const std::string_view modifier = rest.substr(0, plus);
        if (equalNoCase(modifier, "Ctrl"))
            chord.Modifiers |= kmCtrl;
        else if (equalNoCase(modifier, "Alt"))
            chord.Modifiers |= kmAlt;
        else if (equalNoCase(modifier, "Shift"))
            chord.Modifiers |= kmShift;
        else
            return std::nullopt;
        rest.remove_prefix(plus + 1);
    }
    // Only an empty Text gets here empty, as the loop keeps at least one character; keyOfName
    // relies on this test.
    if (rest.empty()) return std::nullopt;
    const auto vk = keyOfName(rest);
    if (!vk) return std::nullopt;
    chord.VirtualKey = *vk;
    return chord;
}

// Writes modifiers in a fixed order and names in the table's spelling: "shift+ctrl+esc" parsed and
// written back is "Ctrl+Shift+Escape". A key without a name gives "?", which does not parse again.
std::string KeyChordName(const KeyChord& Chord) {
    std::string out;
    if (Chord.Modifiers & kmCtrl) out += "Ctrl+";
    if (Chord.Modifiers & kmAlt) out += "Alt+";
    if (Chord.Modifiers & kmShift) out += "Shift+";
    const UINT vk = Chord.VirtualKey;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return out + static_cast<char>(vk);
    // The reverse of the sum in keyOfName: VK_F1 + 11 gives 12 and so F12.
    if (vk >= VK_F1 && vk <= VK_F12) return out + "F" + std::to_string(vk - VK_F1 + 1);
    for (const NamedKey& k : kNamedKeys)
        if (k.vk == vk) return out + k.name;
    return out + "?";
}

// Steps copy their texts, so Text need not outlive the call.
Script ParseScript(std::string_view Text, const std::string& Path) { return Parser(Path).Parse(Text); }

// The file's text is a temporary that lives until ParseScript has returned, long enough for the
// views into it.
Script ReadScript(const std::string& Path) { return ParseScript(ReadFileText(Path), Path); }

// Gives the same words that parseLine accepts; a new kind of step needs an entry in both.
const char* StepName(StepKind Kind) {
    switch (Kind) {
    case StepKind::Move: return "move";
    case StepKind::Click: return "click";
    case StepKind::Down: return "down";
    case StepKind::Up: return "up";
    case StepKind::Wheel: return "wheel";
    case StepKind::Key: return "key";
    case StepKind::Type: return "type";
    case StepKind::Wait: return "wait";
    case StepKind::Shot: return "shot";
    case StepKind::Dump: return "dump";
    }
    // Reached only by a value that is none of the kinds above.
    return "?";
}

} // namespace vb::play
