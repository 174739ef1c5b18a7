// For in-process tests of the system and the stand-in: drive the headless display's clock,
// pointer and other programs' windows directly, without a script.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/drawing/surface.h"
#include "platform/linux/window/display.h"
#include "platform/platform.h"

namespace standin::testing {

// Chooses the headless display of the given size with no script and a fresh settings
// folder; call it before anything touches the platform.
void UseHeadlessDisplay(int width = 800, int height = 600);
// Puts a test's own display in place of the chosen one (the clock stays).
void ReplaceDisplay(std::unique_ptr<Display> display);

// Handles every message that is ready now without waiting; returns how many. A quit request
// stays pending (see TakeQuit).
int DispatchPending();
// Lets `milliseconds` pass on the virtual clock: every timer that falls due fires in order
// and every message is handled, as the script's `wait` does.
void AdvanceClock(std::uint32_t milliseconds);
std::uint64_t Now();

// Puts the pointer somewhere without any message, as if it had always been there.
void SetPointer(int x, int y);
// Moves the pointer as a user would (messages follow).
void MovePointer(int x, int y);
void PressKey(UINT virtualKey);
void ClickButton(int button);  // 0 left, 1 right, 2 middle
void Deactivate();

std::vector<MSG> PendingMessages(HWND window);  // posted and not yet taken
bool TakeQuit(int& exitCode);
bool PaintPending(HWND window);

void AddForeignWindow(HWND window, int width, int height);
void ResizeForeignWindow(HWND window, int width, int height);  // as the script's `resize`
void RemoveForeignWindow(HWND window);
std::vector<MSG> ForeignWindowMessages(HWND window);

Surface Screen();
bool PointerHidden();

}  // namespace standin::testing
