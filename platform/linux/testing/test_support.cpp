#include "platform/linux/testing/test_support.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/linux/display/headless_display.h"
#include "platform/linux/stand_in.h"
#include "platform/linux/system/clock.h"
#include "platform/linux/window/display.h"
#include "platform/linux/window/input.h"
#include "platform/linux/window/message_pump.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin::testing {

namespace {

// A dynamic_cast on a reference throws std::bad_cast when the current display is not headless, for
// instance after ReplaceDisplay put in another kind.
HeadlessDisplay& Headless() {
    return dynamic_cast<HeadlessDisplay&>(CurrentDisplay());
}

}  // namespace

void UseHeadlessDisplay(int width, int height) {
    // With the defaults this gives "headless:800x600".
    std::string choice = "headless:" + std::to_string(width) + "x" + std::to_string(height);
    setenv("GLIMMERKINS_DISPLAY", choice.c_str(), 1);
    unsetenv("GLIMMERKINS_SCRIPT");
    // The process id in the folder name keeps parallel test processes apart, and remove_all
    // empties whatever an earlier process with the same id left there.
    std::string home =
        (std::filesystem::temp_directory_path() / ("glimmerkins-test-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(home);
    // GLIMMERKINS_HOME is WindowsDirectory's first choice, so the settings and registry files land
    // in this folder.
    setenv("GLIMMERKINS_HOME", home.c_str(), 1);
}

void ReplaceDisplay(std::unique_ptr<Display> display) {
    standin::ReplaceDisplay(std::move(display));
}

int DispatchPending() {
    return DispatchPendingMessages();
}

void AdvanceClock(std::uint32_t milliseconds) {
    Clock& clock = SystemClock();
    std::uint64_t end = clock.Now() + milliseconds;
    // Each pass handles what is ready, then moves the clock to the next deadline if it is within
    // `end`, so that deadline's timers fire in the next pass; for example, from 0 with timers due
    // at 30 and 70, AdvanceClock(50) steps to 30, fires the first, then jumps to 50 and returns.
    for (;;) {
        DispatchPendingMessages();
        // After a quit no further timer runs, but the clock still reaches `end`, and the quit
        // stays pending for TakeQuit.
        if (WindowManager().queue.QuitPending()) {
            clock.AdvanceTo(end);
            return;
        }
        std::optional<std::uint64_t> next = NextDeadline();
        if (!next || *next > end) {
            clock.AdvanceTo(end);
            DispatchPendingMessages();
            return;
        }
        // The max keeps a deadline already passed from moving the clock to an earlier time.
        clock.AdvanceTo(std::max(*next, clock.Now()));
    }
}

std::uint64_t Now() {
    return SystemClock().Now();
}

void SetPointer(int x, int y) {
    // Writes the position directly, so no move message is made, unlike MovePointer.
    WindowManager().pointer.position = POINT{x, y};
}
void MovePointer(int x, int y) {
    InjectPointerMove(x, y);
}

void PressKey(UINT virtualKey) {
    InjectKey(virtualKey, true);
    InjectKey(virtualKey, false);
}

void ClickButton(int button) {
    InjectButton(static_cast<MouseButton>(button), true);
    InjectButton(static_cast<MouseButton>(button), false);
}

void Deactivate() {
    DeactivateApplication();
}

std::vector<MSG> PendingMessages(HWND window) {
    return WindowManager().queue.PendingFor(window);
}

// On false, exitCode is left as it was.
bool TakeQuit(int& exitCode) {
    if (!WindowManager().queue.QuitPending()) {
        return false;
    }
    exitCode = WindowManager().queue.TakeQuit();
    return true;
}

bool PaintPending(HWND window) {
    Window* record = WindowManager().windows.Find(window);
    return record != nullptr && record->needsPaint;
}

void AddForeignWindow(HWND window, int width, int height) {
    Headless().AddForeignWindow(window, width, height);
}
void ResizeForeignWindow(HWND window, int width, int height) {
    Headless().ResizeForeignWindow(window, width, height);
}
void RemoveForeignWindow(HWND window) {
    Headless().RemoveForeignWindow(window);
}
std::vector<MSG> ForeignWindowMessages(HWND window) {
    return Headless().ForeignWindowMessages(window);
}

Surface Screen() {
    return Headless().Screen();
}
bool PointerHidden() {
    // A null cursor is what counts as hidden.
    return WindowManager().pointer.cursor == nullptr;
}

}  // namespace standin::testing
