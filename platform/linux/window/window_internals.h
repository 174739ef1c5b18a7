// What the stand-in's own window classes (dialogs, controls, message boxes, the password
// components) and displays need from the window manager beyond the platform's functions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/drawing/surface.h"
#include "platform/platform.h"

namespace standin {

struct Window;

// Focus and activation. SetFocusWindow sends WM_KILLFOCUS and WM_SETFOCUS and returns the
// window that had the focus.
HWND SetFocusWindow(HWND window);
HWND FocusWindow();
HWND ActiveWindow();
void ActivateWindow(HWND window);

// Pointer capture: while set, pointer messages go to that window.
void SetCaptureWindow(HWND window);
void ReleaseCaptureWindow();
HWND CaptureWindow();

// Painting: mark all of a window invalid (optionally to be erased first) or valid.
void InvalidateWindow(HWND window, bool erase);
void ValidateWindow(HWND window);

// Geometry. A window's pixels and GetClientRect cover its client area only. The window
// manager itself draws the non-client frame of top-level windows when it composes the
// screen: a caption bar with the window's title for WS_CAPTION, a raised 3D frame for
// WS_DLGFRAME / DS_MODALFRAME (WS_EX_DLGMODALFRAME), a thin line for WS_BORDER; the size
// passed to CreateWindowExA is the whole window, frame included, as on the platform.
// Use ClientInsets to turn a wanted client size into a window size.
void ClientInsets(DWORD style, DWORD exStyle, RECT& insets);
// Rectangles of child windows are in their parent's client coordinates, of
// top-level windows in screen coordinates.
bool WindowRect(HWND window, RECT& rect);
void MoveWindowTo(HWND window, int x, int y, int width, int height);
POINT ClientOriginOnScreen(HWND window);

// Attributes.
DWORD WindowStyle(HWND window);
// Changes the style bits a control keeps for itself (a button's type); the window's geometry and
// visibility stay as they are.
void SetWindowStyleDirect(HWND window, DWORD style);
DWORD WindowExStyle(HWND window);
int WindowId(HWND window);      // the menu argument of a child window
HWND WindowOwner(HWND window);  // the owner of a top-level window
std::string WindowText(HWND window);
void SetWindowTextDirect(HWND window, const std::string& text);  // no WM_SETTEXT
std::string WindowClassName(HWND window);
std::vector<HWND> ChildWindows(HWND window);  // in creation order
// The top-level window of ours that holds `window`: walks up while the parent is one of our
// windows, so a child of another program's window (a preview) counts as top-level.
Window* TopLevel(Window* window);
HWND OwnTopLevel(HWND window);  // the same by handle; null for a window that is not ours
bool IsWindowVisible(HWND window);
bool IsWindowEnabled(HWND window);
void EnableWindowDirect(HWND window, bool enabled);
LONG_PTR WindowUserData(HWND window);  // one slot per window for the stand-in's classes
void SetWindowUserData(HWND window, LONG_PTR value);

// The pixels a window draws on (every window has its own), and the whole screen composed
// from the visible windows, as a display shows it.
std::shared_ptr<Surface> WindowPixels(HWND window);
Surface ComposeScreen();

// Registers a window class of the stand-in itself (no module instance needed).
void RegisterSystemClass(const char* name, WNDPROC procedure, UINT style, HBRUSH background);

// Shows a top-level window without activating it and without moving the focus (the open
// list of a combo box). Written by the dialogs engineer in popup_windows.cpp.
void ShowWindowWithoutActivation(HWND window);

}  // namespace standin
