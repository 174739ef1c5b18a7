#include "platform/linux/testing/test_support.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/linux/display/headless_display.h"
#include "platform/linux/window/input.h"
#include "platform/linux/window/message_pump.h"
#include "platform/linux/window/platform_state.h"

namespace standin::testing {

namespace {

HeadlessDisplay& Headless() { return dynamic_cast<HeadlessDisplay&>(Platform().display()); }

}  // namespace

void UseHeadlessDisplay(int width, int height) {
    std::string choice = "headless:" + std::to_string(width) + "x" + std::to_string(height);
    setenv("GLIMMERKINS_DISPLAY", choice.c_str(), 1);
    unsetenv("GLIMMERKINS_SCRIPT");
    std::string home = (std::filesystem::temp_directory_path() / ("glimmerkins-test-" + std::to_string(getpid())))
                           .string();
    std::filesystem::remove_all(home);
    setenv("GLIMMERKINS_HOME", home.c_str(), 1);
}

void ReplaceDisplay(std::unique_ptr<Display> display) { Platform().ReplaceDisplay(std::move(display)); }

int DispatchPending() { return DispatchPendingMessages(); }

void AdvanceClock(std::uint32_t milliseconds) {
    Clock& clock = Platform().clock();
    std::uint64_t end = clock.Now() + milliseconds;
    for (;;) {
        DispatchPendingMessages();
        if (Platform().queue().QuitPending()) {
            clock.AdvanceTo(end);
            return;
        }
        std::optional<std::uint64_t> next = NextDeadline();
        if (!next || *next > end) {
            clock.AdvanceTo(end);
            DispatchPendingMessages();
            return;
        }
        clock.AdvanceTo(std::max(*next, clock.Now()));
    }
}

std::uint64_t Now() { return Platform().clock().Now(); }

void SetPointer(int x, int y) { Platform().pointer().position = POINT{x, y}; }
void MovePointer(int x, int y) { InjectPointerMove(x, y); }

void PressKey(UINT virtualKey) {
    InjectKey(virtualKey, true);
    InjectKey(virtualKey, false);
}

void ClickButton(int button) {
    InjectButton(static_cast<MouseButton>(button), true);
    InjectButton(static_cast<MouseButton>(button), false);
}

void Deactivate() { DeactivateApplication(); }

std::vector<MSG> PendingMessages(HWND window) { return Platform().queue().PendingFor(window); }

bool TakeQuit(int& exitCode) {
    if (!Platform().queue().QuitPending()) {
        return false;
    }
    exitCode = Platform().queue().TakeQuit();
    return true;
}

bool PaintPending(HWND window) {
    Window* record = Platform().windows().Find(window);
    return record != nullptr && record->needsPaint;
}

void AddForeignWindow(HWND window, int width, int height) { Headless().AddForeignWindow(window, width, height); }
void RemoveForeignWindow(HWND window) { Headless().RemoveForeignWindow(window); }
std::vector<MSG> ForeignWindowMessages(HWND window) { return Headless().ForeignWindowMessages(window); }

Surface Screen() { return Headless().Screen(); }
bool PointerHidden() { return Platform().pointer().cursor == nullptr; }

}  // namespace standin::testing
