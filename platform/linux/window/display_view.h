// What a display may know about our windows, without the window manager's own records: each
// window's place, rectangle, visibility, title, kind and pixels, and the stacking order. A
// display hands input back only through input.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/drawing/surface.h"
#include "platform/platform.h"

namespace standin {

enum class WindowPlace {
    TopLevel,         // on the screen; rect in screen coordinates
    InForeignWindow,  // a child of another program's window (a preview); rect in its client area
    InOurWindow,      // a child of one of ours, drawn into that window's picture
};

struct WindowView {
    HWND handle = nullptr;
    WindowPlace place = WindowPlace::TopLevel;
    HWND parent = nullptr;       // children: their parent, ours or another program's
    HWND owner = nullptr;        // top-level windows: their owner
    RECT rect{};                 // the whole window, frame included
    RECT insets{};               // the frame's widths around the client area
    bool visible = false;        // its own flag; see ShownOnScreen for its ancestors'
    bool topmost = false;        // WS_EX_TOPMOST
    bool captioned = false;      // has a caption bar (WS_CAPTION)
    bool active = false;         // the active window of ours
    std::uint64_t stacking = 0;  // among siblings, larger is nearer the viewer; grows when raised
    int id = 0;                  // a child's control id
    std::string title;
    std::string className;
};

// Null for a handle that is not a window of ours.
std::optional<WindowView> ViewWindow(HWND window);
std::vector<HWND> AllWindows();                  // in creation order
std::vector<HWND> TopLevelWindowsBottomFirst();  // the stacking order
std::vector<HWND> ChildrenOf(HWND window);       // ours, in creation order; also of a foreign window
// The window of ours that a display shows `window` as part of: the top-level window, or the
// child of another program's window, that holds it.
HWND OutermostOf(HWND window);
// Visible together with all its ancestors of ours.
bool ShownOnScreen(HWND window);
// Where the client area of `window` is on the screen (one of another program's windows counts
// as at the origin).
POINT ClientOriginOnScreen(HWND window);
// Messages wait for the thread: input that depends on what they do must wait for them.
bool MessagesWaiting();

// Pixels. Each window keeps what it drew since a display last took it.
// The whole of `window` as shown: frame, client pixels and children.
Surface ComposeWindowPicture(HWND window);
// Draws the visible windows onto `screen`, bottom first (the headless screen).
void ComposeWindowsOnto(Surface& screen);
// Whether anything in the tree of `window` drew since it was last taken.
bool TreeDrawn(HWND window);
// Takes what the tree drew; true when anything was.
bool TakeTreeDrawing(HWND window);
bool HasVisibleChildren(HWND window);
// The window's own client pixels, and the parts of them drawn since last taken.
std::shared_ptr<Surface> ClientPixels(HWND window);
DamageList TakeClientDrawing(HWND window);

}  // namespace standin
