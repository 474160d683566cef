#pragma once
// A player script: the input a person would give a desktop, one step a line.
//
//   move X Y | click X Y [right] | down X Y [right] | up X Y [right] | wheel X Y N
//   key NAME     a key with Ctrl+, Alt+, Shift+ before it (key Alt+F4)
//   type TEXT    the rest of the line, as characters
//   wait MS      the virtual clock advances MS milliseconds
//   shot PATH    a PNG of the whole desktop
//   dump PATH    a JSON report of the state ("-": standard output)
//
// Blank lines and lines whose first character that is not blank is # are skipped. Coordinates
// are screen points. The whole script is parsed before anything runs, so a bad script runs
// nothing: ParseScript raises EScriptError "SCRIPT:LINE: message" for the first bad line.
#include "platform/core/Exceptions.h"
#include "platform/gdi/Handles.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/Backend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vb::play {

// A line of a script that cannot be run; the message starts with "SCRIPT:LINE: ".
VB_DECLARE_EXCEPTION(EScriptError, Exception);

// The largest coordinate, wheel turn and wait a script may give.
inline constexpr int kMaxCoordinate = 100000;
inline constexpr int kMaxNotches = 100;
inline constexpr std::uint32_t kMaxWaitMs = 86400000; // a day

// A key and the modifiers held while it is pressed.
struct KeyChord {
    UINT VirtualKey = 0;
    KeyModifiers Modifiers = kmNone;
};

// "Ctrl+Shift+F4", "Alt+x", "Return": names compare without regard to case. The names are the
// letters, the digits, Return (Enter), Escape (Esc), Tab, Space, Backspace, Insert, Delete, Up,
// Down, Left, Right, Home, End, PageUp, PageDown, Apps, F1 to F12, and Ctrl, Alt, Shift on their
// own. Nothing when the text is no such chord.
std::optional<KeyChord> ParseKeyChord(std::string_view Text);
// The chord's name as ParseKeyChord reads it ("Alt+F4").
std::string KeyChordName(const KeyChord& Chord);

enum class StepKind { Move, Click, Down, Up, Wheel, Key, Type, Wait, Shot, Dump };

struct Step {
    StepKind Kind = StepKind::Move;
    int Line = 0;                                // 1-based line of the script
    TPoint At{};                                 // move, click, down, up, wheel
    MouseButton Button = MouseButton::Left;      // click, down, up
    int Notches = 0;                             // wheel: positive turns away from the user
    KeyChord Key{};                              // key
    std::string Text;                            // type: the characters; shot, dump: the path
    std::uint32_t Milliseconds = 0;              // wait
};

struct Script {
    std::string Path;          // the name messages give
    std::vector<Step> Steps;
};

// Parses script text; Path names it in messages. Raises EScriptError.
Script ParseScript(std::string_view Text, const std::string& Path);
// Reads and parses a script file: EFOpenError when it cannot be read, EScriptError for a bad line.
Script ReadScript(const std::string& Path);

// The command word of a step ("click").
const char* StepName(StepKind Kind);

} // namespace vb::play
