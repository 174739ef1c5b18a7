// Feeds arbitrary argument lists to the Linux start (the flags handled before the platform's
// command line is formed), forms the command line from what it keeps, and has the system's
// switch parser read it. Checks what must hold for any arguments: no crash, every refusal says
// why, and what the start foresees the switch parser deciding is what it decides, so that no
// refused start goes without a word and no start the parser carries out is refused.
//
// Input: a first byte of choices (bit 0: the Windows 95 family; bit 1: XSCREENSAVER_WINDOW is
// set, to the last argument), then the arguments separated by NUL bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_require.h"
#include "host/command_line.h"
#include "platform/linux/system/front_door.h"
#include "platform/linux/system/process.h"

namespace {

std::vector<std::string> SplitArguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    arguments.push_back(word);
    return arguments;
}

void CheckForesight(const std::vector<std::string>& arguments, bool windows95Family) {
    using Kind = standin::SwitchRequest::Kind;
    const standin::SwitchRequest foreseen = standin::ReadSwitchRequest(arguments);
    const std::string why = standin::WhySwitchesAreRefused(foreseen, windows95Family);
    const std::string line = standin::JoinCommandLine(arguments);
    const LaunchRequest decided = ParseLaunchRequest(FindCommandTail(line.c_str()), windows95Family ? TRUE : FALSE);
    switch (decided.kind) {
        case LaunchKind::Configure:
        case LaunchKind::ConfigureForeground:
            Require(foreseen.kind == Kind::Settings && why.empty());
            break;
        case LaunchKind::RunFullScreen:
            Require(foreseen.kind == Kind::Saver && why.empty());
            break;
        case LaunchKind::RunPreview:
            // A preview in window 0 goes nowhere: the start says so.
            Require(foreseen.kind == Kind::Preview && foreseen.number == decided.windowNumber);
            Require(why.empty() == (decided.windowNumber != 0));
            break;
        case LaunchKind::PasswordChange:
            Require(foreseen.kind == Kind::Password && windows95Family && why.empty());
            break;
        case LaunchKind::Refused:
            Require(!why.empty());
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool windows95Family = (data[0] & 1) != 0;
    std::vector<std::string> arguments = SplitArguments(data + 1, size - 1);
    std::string hostWindow;
    const bool hostWindowSet = (data[0] & 2) != 0 && arguments.size() > 1;
    if (hostWindowSet) {
        hostWindow = arguments.back();
        arguments.pop_back();
    }
    const standin::FrontDoorPlan plan = standin::ReadFrontDoor(arguments, hostWindowSet ? hostWindow.c_str() : nullptr);
    if (plan.exitStatus) {
        // Help and the version go to stdout with 0; a refusal says why on stderr.
        Require(*plan.exitStatus == 0 ? !plan.output.empty() : !plan.error.empty());
        return 0;
    }
    Require(!plan.arguments.empty() && plan.arguments[0] == arguments[0]);
    for (const standin::SettingForRun& setting : plan.settings) {
        Require(!setting.value.empty() && setting.value.find_first_not_of("0123456789") == std::string::npos);
    }
    if (plan.preview == standin::PreviewPlace::Window) {
        Require(plan.previewWindow != 0);
        Require(plan.arguments.size() == 3 && plan.arguments[1] == "/p" &&
                plan.arguments[2] == std::to_string(plan.previewWindow));
    }
    if (plan.preview != standin::PreviewPlace::DisplayRoot) {
        CheckForesight(plan.arguments, windows95Family);
    }
    // Whatever the flags, the words the switch parser reads are foreseen alike.
    CheckForesight(arguments, windows95Family);
    return 0;
}
