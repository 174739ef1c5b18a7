// The Linux conventions of the command line, handled before the platform's command line is
// formed, so the program's own switch parser never sees them: help, version, the flags that
// screen-saver hosts such as xscreensaver pass (-root, -window-id), and settings for one run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// A value that replaces one key of a profile file for reads in this process only.
struct SettingForRun {
    std::string fileName;
    std::string section;
    std::string key;
    std::string value;
};

// Where the flags ask a preview to run.
enum class PreviewPlace {
    AsTheSwitchesSay,  // no flag named a place
    Window,            // in `previewWindow`: the words already hold "/p N"
    DisplayRoot,       // in the root window of the display, still to be looked up
};

struct FrontDoorPlan {
    std::optional<int> exitStatus;       // set: print the texts below and end with this status
    std::string output;                  // for stdout
    std::string error;                   // for stderr; may be set on a run that goes on, too
    std::vector<std::string> arguments;  // the program name, then the words the switch parser reads
    PreviewPlace preview = PreviewPlace::AsTheSwitchesSay;
    std::uint32_t previewWindow = 0;
    std::vector<SettingForRun> settings;
};

// Reads this process's arguments (the program name first). `hostWindow` is the value of
// XSCREENSAVER_WINDOW, or null: a host that sets it means it as the root for -root.
FrontDoorPlan ReadFrontDoor(const std::vector<std::string>& arguments, const char* hostWindow);

// Makes the run a preview in `window`: the words after the program name become "/p N".
void PlacePreview(FrontDoorPlan& plan, std::uint32_t window);

// What the switch parser will decide on, read as it reads the words after the program name.
struct SwitchRequest {
    enum class Kind { Settings, Saver, Preview, Password, Unknown } kind = Kind::Settings;
    std::string text;        // the words as the parser sees them, for messages
    std::string numberText;  // for a preview: the word where its window number is read
    std::uint32_t number = 0;
};
SwitchRequest ReadSwitchRequest(const std::vector<std::string>& arguments);

// Why the switch parser will refuse this request, or nothing when it may be carried out. A
// preview's window number is checked by the caller, which can ask the display.
std::string WhySwitchesAreRefused(const SwitchRequest& request, bool passwordsOffered);

// Parses a window id in decimal or 0x hex, 1 to 0xFFFFFFFF.
std::optional<std::uint32_t> ParseWindowId(const std::string& text);

// "0x400001 (4194305)"
std::string DescribeWindow(std::uint32_t window);

std::string UsageText();

}  // namespace standin
