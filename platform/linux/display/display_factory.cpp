// Chooses the display from the environment: GLIMMERKINS_DISPLAY=x11 or headless[:WxH],
// x11 by default when DISPLAY is set, headless otherwise.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/display/headless_display.h"
#include "platform/linux/display/x11_display_factory.h"
#include "platform/linux/system/process.h"

namespace standin {

namespace {

// RefusedStatus is the exit status for every refusal; a screen side above LargestScreenSide is
// rejected.
constexpr int RefusedStatus = 2;
constexpr int DefaultWidth = 800;
constexpr int DefaultHeight = 600;
constexpr int LargestScreenSide = 16384;

// Prints the reason to stderr, flushes it and ends the process at once; it never returns.
[[noreturn]] void Refuse(const std::string& why) {
    std::fprintf(stderr, "glimmerkins: %s\n", why.c_str());
    std::fflush(stderr);
    EndProcessAtOnce(RefusedStatus);
}

// Reads "WxH", such as "1024x768", splitting at the first 'x'. So "10x20x30" fails, because
// "20x30" is not all digits.
bool ParseSize(const std::string& text, int& width, int& height) {
    std::size_t cross = text.find('x');
    if (cross == std::string::npos) {
        return false;
    }
    auto side = [](const std::string& digits, int& value) {
        // The cap of five digits keeps std::stoi from overflowing before the range check.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        value = std::stoi(digits);
        return value >= 1 && value <= LargestScreenSide;
    };
    return side(text.substr(0, cross), width) && side(text.substr(cross + 1), height);
}

// An unset or empty GLIMMERKINS_SCRIPT means no script. An unreadable file or a parse error ends
// the process, naming the failing line.
std::vector<ScriptCommand> LoadScript() {
    const char* path = std::getenv("GLIMMERKINS_SCRIPT");
    if (path == nullptr || *path == '\0') {
        return {};
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Refuse(std::string("cannot read the script ") + path);
    }
    std::ostringstream content;
    content << file.rdbuf();
    ParsedScript parsed = ParseScript(content.str());
    if (!parsed.error.empty()) {
        Refuse(std::string("script ") + path + " line " + std::to_string(parsed.errorLine) + ": " + parsed.error);
    }
    return std::move(parsed.commands);
}

DisplayChoice MakeHeadless(const std::string& choice, bool chosen) {
    int width = DefaultWidth;
    int height = DefaultHeight;
    // Only "headless:..." is longer than 8 characters, and substr(9) skips that prefix. A bare
    // "headless:" leaves an empty size, which is refused.
    if (choice.size() > 8 && !ParseSize(choice.substr(9), width, height)) {
        Refuse("GLIMMERKINS_DISPLAY=" + choice + " names no screen size from 1x1 to 16384x16384");
    }
    std::vector<ScriptCommand> script = LoadScript();
    const char* scriptPath = std::getenv("GLIMMERKINS_SCRIPT");
    const bool scripted = scriptPath != nullptr && *scriptPath != '\0';
    DisplayChoice made;
    // The virtual clock starts at the time HeadlessDisplay::StartClock takes from the script.
    made.clock = std::make_unique<Clock>(Clock::Kind::Virtual, HeadlessDisplay::StartClock(script));
    auto display = std::make_unique<HeadlessDisplay>(*made.clock, width, height, std::move(script));
    if (!chosen && !scripted) {
        // Headless only because DISPLAY is missing, with nothing to drive it: that is no
        // display at all, not a script that ran out.
        display->EndIdleAsNoDisplay(
            "no display: DISPLAY is not set (GLIMMERKINS_DISPLAY=headless with GLIMMERKINS_SCRIPT=FILE "
            "runs without one)");
    }
    made.display = std::move(display);
    return made;
}

}  // namespace

// `picked` records whether GLIMMERKINS_DISPLAY named the display, rather than it being inferred
// from DISPLAY. Only the exact text "x11", "headless" or "headless:WxH" is accepted.
DisplayChoice MakeDisplay() {
    const char* chosen = std::getenv("GLIMMERKINS_DISPLAY");
    std::string choice = chosen != nullptr ? chosen : "";
    const bool picked = !choice.empty();
    if (choice.empty()) {
        const char* x = std::getenv("DISPLAY");
        choice = (x != nullptr && *x != '\0') ? "x11" : "headless";
    }
    if (choice == "headless" || choice.rfind("headless:", 0) == 0) {
        return MakeHeadless(choice, picked);
    }
    if (choice == "x11") {
        DisplayChoice made;
        // The X11 display runs on the real clock from 0, and a failure to open it ends the process
        // with the factory's error.
        made.clock = std::make_unique<Clock>(Clock::Kind::Real, 0);
        std::string error;
        made.display = MakeX11Display(*made.clock, error);
        if (made.display == nullptr) {
            Refuse(error);
        }
        return made;
    }
    Refuse("GLIMMERKINS_DISPLAY=" + choice + " is neither x11 nor headless[:WxH]");
}

}  // namespace standin
