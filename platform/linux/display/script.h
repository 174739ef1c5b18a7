// The headless display's script: one command a line, read whole and checked before the
// program starts, so that a malformed script never half-runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/display/script_actions.h"
#include "platform/linux/window/input.h"

namespace standin {

// What `first` holds for `button`: a click, or only the press or the release.
constexpr std::int64_t ButtonClick = 0;
constexpr std::int64_t ButtonDownOnly = 1;
constexpr std::int64_t ButtonUpOnly = 2;

struct ScriptCommand {
    enum class Verb {
        Clock,
        Host,
        Resize,
        Wait,
        Move,
        MoveTo,
        Key,
        Button,
        Deactivate,
        Press,
        Choose,
        Scroll,
        Type,
        Shot
    };
    Verb verb = Verb::Wait;
    int line = 0;
    std::int64_t first = 0;  // the command's numbers, in the order written
    std::int64_t second = 0;
    std::int64_t third = 0;
    MouseButton button = MouseButton::Left;
    ScrollAction scroll = ScrollAction::LineLeft;
    std::string text;  // type: the text; shot: the file
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;  // empty when the script is sound
    int errorLine = 0;
};

ParsedScript ParseScript(const std::string& content);

}  // namespace standin
