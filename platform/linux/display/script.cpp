/*
 * Turns script text into a list of checked commands. ParseScript reads it line by line, splits
 * each line into words up to a comment and hands them to ParseLine, which picks the verb and fills
 * the command's numbers through LineParser's count and range checks. Rules over the whole script
 * come after each line: resize must name a window an earlier host line made, and clock and host
 * lines must precede all others. The first error stops parsing with its message and line number.
 */
#include "platform/linux/display/script.h"

#include <charconv>
#include <limits>
#include <set>
#include <sstream>

namespace standin {

namespace {

using Verb = ScriptCommand::Verb;

// Accepts an optional sign, then decimal or 0x hex digits, and the whole token must be used:
// '-0x10' gives -16, '12a' fails. The magnitude is capped at 2^40 before the sign is applied, so
// the negation stays in range, and only then is the value checked against minimum and maximum.
bool ParseInteger(const std::string& token, std::int64_t minimum, std::int64_t maximum, std::int64_t& value) {
    if (token.empty()) {
        return false;
    }
    const char* begin = token.data();
    const char* end = token.data() + token.size();
    int base = 10;
    bool negative = false;
    if (*begin == '-' || *begin == '+') {
        negative = *begin == '-';
        ++begin;
    }
    // The hex prefix needs at least one digit after it; a bare '0x' is read as decimal and fails
    // at the x.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    std::uint64_t magnitude = 0;
    auto [stop, error] = std::from_chars(begin, end, magnitude, base);
    if (error != std::errc() || stop != end || begin == end || magnitude > (std::uint64_t{1} << 40)) {
        return false;
    }
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return value >= minimum && value <= maximum;
}

// Words of a line up to a comment: a `#` at the start of a word.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word) {
        // Extraction never yields an empty word, so word[0] exists; a '#' inside a word, as in
        // 'a#b', is kept.
        if (word[0] == '#') {
            break;
        }
        words.push_back(word);
    }
    return words;
}

// The text after the verb, as written, for the verbs whose argument may hold blanks.
std::string RestOfLine(const std::string& line, const std::string& verb) {
    // The verb is the line's first word, so its first occurrence is the verb itself. Only one
    // blank after it is skipped: 'type  hi' gives the text ' hi'.
    std::size_t at = line.find(verb);
    at += verb.size();
    if (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
        ++at;
    }
    std::string rest = line.substr(std::min(at, line.size()));
    // getline keeps the carriage return of a CRLF line; it is cut here.
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) {
        rest.pop_back();
    }
    return rest;
}

struct LineParser {
    const std::vector<std::string>& words;
    std::string& error;

    bool Count(std::size_t minimum, std::size_t maximum) {
        // words holds the verb too, so its size less one is the argument count; ParseScript never
        // passes an empty list. Count(1, 2) with too many words gives "'button' takes 1 or 2
        // arguments".
        if (words.size() - 1 < minimum || words.size() - 1 > maximum) {
            error = "'" + words[0] + "' takes " +
                    (minimum == maximum ? std::to_string(minimum)
                                        : std::to_string(minimum) + " or " + std::to_string(maximum)) +
                    " argument" + (maximum == 1 ? "" : "s");
            return false;
        }
        return true;
    }
    bool Number(std::size_t index, std::int64_t minimum, std::int64_t maximum, std::int64_t& value) {
        // index must lie within words, which the Count before each Number call in ParseLine
        // assures.
        if (!ParseInteger(words[index], minimum, maximum, value)) {
            error = "'" + words[index] + "' is not a number from " + std::to_string(minimum) + " to " +
                    std::to_string(maximum);
            return false;
        }
        return true;
    }
};

constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t Uint32Max = std::numeric_limits<std::uint32_t>::max();

bool ParseScroll(const std::string& word, ScrollAction& action) {
    static const std::pair<const char*, ScrollAction> actions[] = {
        {"lineleft", ScrollAction::LineLeft}, {"lineright", ScrollAction::LineRight},
        {"pageleft", ScrollAction::PageLeft}, {"pageright", ScrollAction::PageRight},
        {"left", ScrollAction::Left},         {"right", ScrollAction::Right},
        {"thumb", ScrollAction::Thumb}};
    // Names must match exactly, in lower case.
    for (const auto& [name, value] : actions) {
        if (word == name) {
            action = value;
            return true;
        }
    }
    return false;
}

bool ParseLine(const std::string& line, const std::vector<std::string>& words, ScriptCommand& command,
               std::string& error) {
    LineParser p{words, error};
    const std::string& verb = words[0];
    // Each branch sets the verb even when its arguments fail, and the && chains stop at the first
    // failed check, leaving that check's message in error.
    if (verb == "clock") {
        command.verb = Verb::Clock;
        return p.Count(1, 1) && p.Number(1, 0, Uint32Max, command.first);
    }
    if (verb == "host") {
        command.verb = Verb::Host;
        return p.Count(3, 3) && p.Number(1, 1, Uint32Max, command.first) && p.Number(2, 0, 16384, command.second) &&
               p.Number(3, 0, 16384, command.third);
    }
    if (verb == "resize") {
        command.verb = Verb::Resize;
        return p.Count(3, 3) && p.Number(1, 1, Uint32Max, command.first) && p.Number(2, 0, 16384, command.second) &&
               p.Number(3, 0, 16384, command.third);
    }
    if (verb == "wait") {
        command.verb = Verb::Wait;
        return p.Count(1, 1) && p.Number(1, 0, Uint32Max, command.first);
    }
    if (verb == "move" || verb == "moveto") {
        command.verb = verb == "move" ? Verb::Move : Verb::MoveTo;
        // Coordinates and offsets are limited to half the int32 range.
        return p.Count(2, 2) && p.Number(1, Int32Min / 2, Int32Max / 2, command.first) &&
               p.Number(2, Int32Min / 2, Int32Max / 2, command.second);
    }
    if (verb == "key") {
        command.verb = Verb::Key;
        // Key codes run from 1 to 254.
        return p.Count(1, 1) && p.Number(1, 1, 254, command.first);
    }
    if (verb == "button") {
        command.verb = Verb::Button;
        if (!p.Count(1, 2)) {
            return false;
        }
        if (words[1] != "left" && words[1] != "right" && words[1] != "middle") {
            error = "'button' takes left, right or middle";
            return false;
        }
        command.button = words[1] == "left"    ? MouseButton::Left
                         : words[1] == "right" ? MouseButton::Right
                                               : MouseButton::Middle;
        // A press and a release of their own let a script drag.
        if (words.size() == 3) {
            if (words[2] != "down" && words[2] != "up") {
                error = "'button " + words[1] + "' takes down or up";
                return false;
            }
            // With no second word, first keeps its default ButtonClick, so the button is clicked.
            command.first = words[2] == "down" ? ButtonDownOnly : ButtonUpOnly;
        }
        return true;
    }
    if (verb == "deactivate") {
        command.verb = Verb::Deactivate;
        return p.Count(0, 0);
    }
    if (verb == "press") {
        command.verb = Verb::Press;
        return p.Count(1, 1) && p.Number(1, Int32Min, Int32Max, command.first);
    }
    if (verb == "choose") {
        command.verb = Verb::Choose;
        return p.Count(2, 2) && p.Number(1, Int32Min, Int32Max, command.first) &&
               p.Number(2, 0, Int32Max, command.second);
    }
    if (verb == "scroll") {
        command.verb = Verb::Scroll;
        if (!p.Count(2, 3) || !p.Number(1, Int32Min, Int32Max, command.first)) {
            return false;
        }
        if (!ParseScroll(words[2], command.scroll)) {
            error = "'" + words[2] + "' is not a scroll action";
            return false;
        }
        bool thumb = command.scroll == ScrollAction::Thumb;
        // A thumb scroll needs a fourth word as its position, and every other action must have
        // none.
        if (thumb != (words.size() == 4)) {
            error = thumb ? "'scroll ID thumb' needs a position" : "only 'thumb' takes a position";
            return false;
        }
        return !thumb || p.Number(3, Int32Min, Int32Max, command.second);
    }
    if (verb == "type") {
        command.verb = Verb::Type;
        // The text keeps inner and trailing blanks; a lone verb gives empty text and an error.
        command.text = RestOfLine(line, verb);
        if (command.text.empty()) {
            error = "'type' needs a text";
            return false;
        }
        return true;
    }
    if (verb == "shot") {
        command.verb = Verb::Shot;
        command.text = RestOfLine(line, verb);
        // A file name never ends in a blank or a carriage return, in whatever order a line ends.
        while (!command.text.empty() &&
               (command.text.back() == ' ' || command.text.back() == '\t' || command.text.back() == '\r')) {
            command.text.pop_back();
        }
        if (command.text.empty()) {
            error = "'shot' needs a file name";
            return false;
        }
        return true;
    }
    error = "unknown command '" + verb + "'";
    return false;
}

}  // namespace

ParsedScript ParseScript(const std::string& content) {
    ParsedScript parsed;
    std::istringstream stream(content);
    std::string line;
    int number = 0;
    bool setupDone = false;
    std::set<std::int64_t> hosts;
    while (std::getline(stream, line)) {
        // Line numbers count every line, blank and comment lines included, so errors point at the
        // file's own lines.
        ++number;
        // A NUL byte is refused outright, before the line is split.
        if (line.find('\0') != std::string::npos) {
            parsed.error = "the line holds a NUL byte";
            parsed.errorLine = number;
            return parsed;
        }
        std::vector<std::string> words = Words(line);
        if (words.empty()) {
            continue;
        }
        ScriptCommand command;
        command.line = number;
        if (!ParseLine(line, words, command, parsed.error)) {
            parsed.errorLine = number;
            return parsed;
        }
        // Host ids are gathered as they come, so resize can name only a host from an earlier line.
        if (command.verb == Verb::Host) {
            hosts.insert(command.first);
        }
        if (command.verb == Verb::Resize && hosts.count(command.first) == 0) {
            parsed.error = "'resize' names no window a 'host' line made";
            parsed.errorLine = number;
            return parsed;
        }
        bool setup = command.verb == Verb::Clock || command.verb == Verb::Host;
        if (setup && setupDone) {
            parsed.error = "'" + words[0] + "' must come before every other command";
            parsed.errorLine = number;
            return parsed;
        }
        // The first command other than clock or host closes the setup; from then on a clock or
        // host line is an error.
        setupDone = setupDone || !setup;
        parsed.commands.push_back(std::move(command));
    }
    // On success error stays empty and errorLine 0; on failure the commands parsed before the bad
    // line stay in commands.
    return parsed;
}

}  // namespace standin
