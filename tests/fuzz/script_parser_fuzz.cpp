// Feeds arbitrary text to the headless display's script parser and checks what must hold for
// any script: no crash, a refusal names a line of the script and everything before that line
// is sound, the setup lines come first, and a sound script written out again in its plain
// form reads back to the same commands.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "platform/linux/display/script.h"

namespace {

using standin::ScriptCommand;
using Verb = ScriptCommand::Verb;

// Returns the word a script uses for each of the three buttons; the empty string after the switch
// is reached only for a value outside them.
const char* ButtonName(standin::MouseButton button) {
    switch (button) {
        case standin::MouseButton::Left:
            return "left";
        case standin::MouseButton::Right:
            return "right";
        case standin::MouseButton::Middle:
            return "middle";
    }
    return "";
}

// Returns the word a script uses for each scroll action; as with ButtonName, the empty string is
// reached only for a value outside the listed ones.
const char* ScrollName(standin::ScrollAction action) {
    switch (action) {
        case standin::ScrollAction::LineLeft:
            return "lineleft";
        case standin::ScrollAction::LineRight:
            return "lineright";
        case standin::ScrollAction::PageLeft:
            return "pageleft";
        case standin::ScrollAction::PageRight:
            return "pageright";
        case standin::ScrollAction::Left:
            return "left";
        case standin::ScrollAction::Right:
            return "right";
        case standin::ScrollAction::Thumb:
            return "thumb";
    }
    return "";
}

// The command as a script would plainly say it.
std::string Write(const ScriptCommand& c) {
    // Puts a blank before each number so that every value stays a separate word, e.g. n(-3) gives
    // " -3".
    const auto n = [](std::int64_t value) { return " " + std::to_string(value); };
    switch (c.verb) {
        case Verb::Clock:
            return "clock" + n(c.first);
        case Verb::Host:
            return "host" + n(c.first) + n(c.second) + n(c.third);
        case Verb::Resize:
            return "resize" + n(c.first) + n(c.second) + n(c.third);
        case Verb::Wait:
            return "wait" + n(c.first);
        case Verb::Move:
            return "move" + n(c.first) + n(c.second);
        case Verb::MoveTo:
            return "moveto" + n(c.first) + n(c.second);
        case Verb::Key:
            return "key" + n(c.first);
        // c.first tells whether the button only goes down or only goes up; any other value writes
        // the button name alone.
        case Verb::Button:
            return std::string("button ") + ButtonName(c.button) +
                   (c.first == standin::ButtonDownOnly ? " down"
                    : c.first == standin::ButtonUpOnly ? " up"
                                                       : "");
        case Verb::Deactivate:
            return "deactivate";
        case Verb::Press:
            return "press" + n(c.first);
        case Verb::Choose:
            return "choose" + n(c.first) + n(c.second);
        // Only a thumb scroll carries a second number, so the other actions write no position
        // after their word.
        case Verb::Scroll:
            return "scroll" + n(c.first) + " " + ScrollName(c.scroll) +
                   (c.scroll == standin::ScrollAction::Thumb ? n(c.second) : "");
        // The text follows a single blank unchanged; the checks in the loop below require it to be
        // non-empty and free of line breaks, so each command stays on one line.
        case Verb::Type:
            return "type " + c.text;
        case Verb::Shot:
            return "shot " + c.text;
    }
    return "";
}

// Compares every field except the line, because the rewritten script puts the commands on
// consecutive lines, not on the lines they first had.
bool Same(const ScriptCommand& a, const ScriptCommand& b) {
    return a.verb == b.verb && a.first == b.first && a.second == b.second && a.third == b.third &&
           a.button == b.button && a.scroll == b.scroll && a.text == b.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const standin::ParsedScript parsed = standin::ParseScript(content);
    // One more than the count of line breaks, so empty input counts as one line and "a\n" as two.
    const int lines = static_cast<int>(std::count(content.begin(), content.end(), '\n')) + 1;

    if (!parsed.error.empty()) {
        Require(parsed.errorLine >= 1 && parsed.errorLine <= lines);
        // The lines before the one refused are a sound script of their own.
        std::size_t end = 0;
        // Moves end just past each line break before the refused line; e.g. errorLine 3 in
        // "a\nb\nc" gives end 4 and the prefix "a\nb\n", while errorLine 1 leaves end at 0 and an
        // empty prefix. Because errorLine is at most lines, each search here finds a break.
        for (int line = 1; line < parsed.errorLine; ++line) {
            end = content.find('\n', end) + 1;
        }
        Require(standin::ParseScript(content.substr(0, end)).error.empty());
        return 0;
    }

    int previousLine = 0;
    bool setupDone = false;
    std::string written;
    for (const ScriptCommand& command : parsed.commands) {
        // Line numbers must rise strictly, so no two commands come from the same line and none
        // lies past the end.
        Require(command.line > previousLine && command.line <= lines);
        previousLine = command.line;
        // setupDone turns true at the first command that is neither clock nor host, and any clock
        // or host after that fails the check.
        const bool setup = command.verb == Verb::Clock || command.verb == Verb::Host;
        Require(!setup || !setupDone);
        setupDone = setupDone || !setup;
        if (command.verb == Verb::Type || command.verb == Verb::Shot) {
            Require(!command.text.empty() && command.text.find('\n') == std::string::npos);
        }
        written += Write(command) + "\n";
    }
    // The plain form must read back without error to as many commands, each equal field by field.
    const standin::ParsedScript again = standin::ParseScript(written);
    Require(again.error.empty() && again.commands.size() == parsed.commands.size());
    for (std::size_t i = 0; i < parsed.commands.size(); ++i) {
        Require(Same(again.commands[i], parsed.commands[i]));
    }
    return 0;
}
