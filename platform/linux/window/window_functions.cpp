// Classes and windows: creation with the platform's order of messages, destruction, look-up,
// geometry, activation and the stand-in's own window attributes.
#include <algorithm>
#include <cstring>

#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/window/display.h"
#include "platform/linux/window/input.h"
#include "platform/linux/window/window_internals.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

namespace {

// Added to the top inset when a window has all the WS_CAPTION bits. DialogFrameWidth is the frame
// used for dialog, thick or modal frames.
constexpr int CaptionHeight = 18;
constexpr int DialogFrameWidth = 3;

// Null for handles not in this thread's table, including other programs' windows.
Window* Find(HWND window) {
    return WindowManager().windows.Find(window);
}

LRESULT Send(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(window->handle, message, wParam, lParam);
}

// Tells the display that the window's look or place changed, so it reads it again.
void Notify(Window* window) {
    CurrentDisplay().WindowChanged(window->handle);
}

// A new window is shown inside its creation: told it is shown, activated when it is a
// top-level window, erased, and then left invalid so that its first paint follows.
void ShowNewWindow(Window* window) {
    // Visible is set before WM_SHOWWINDOW, so handlers already see the window as shown. Any
    // message below can destroy the window, hence the IsWindow checks before the pointer is used
    // again.
    window->visible = true;
    Send(window, WM_SHOWWINDOW, TRUE, 0);
    if (!IsWindow(window->handle)) {
        return;
    }
    if (!window->IsChild()) {
        ActivateWindow(window->handle);
        if (!IsWindow(window->handle)) {
            return;
        }
    }
    InvalidateWindow(window->handle, true);
    // The erase happens right here, so the erase flag set by InvalidateWindow is cleared.
    // needsPaint stays set, so the first WM_PAINT follows.
    window->needsErase = false;
    HDC surface = GetDC(window->handle);
    Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface), 0);
    ReleaseDC(window->handle, surface);
    Notify(window);
}

void DestroyTree(Window* window);

// Destroys every top-level window owned by owner that is not already being destroyed;
// DestroyWindow calls this before it tears down the owner.
void DestroyOwnedWindows(HWND owner) {
    for (Window* other : WindowManager().windows.All()) {
        if (!other->IsChild() && other->owner == owner && !other->destroying) {
            DestroyWindow(other->handle);
        }
    }
}

// WM_DESTROY goes to a window before its children; the records go children first.
void DestroyTree(Window* window) {
    HWND handle = window->handle;
    // Marked first, so a DestroyWindow call from a handler, or a later recursive pass, leaves this
    // window alone.
    window->destroying = true;
    FocusState& focus = WindowManager().focus;
    // Capture is dropped before the first message, so no handler sees a dying window holding it.
    if (focus.capture == handle) {
        focus.capture = nullptr;
    }
    Send(window, WM_DESTROY, 0, 0);
    for (Window* child : WindowManager().windows.ChildrenOf(handle)) {
        if (!child->destroying) {
            DestroyTree(child);
        }
    }
    // A handler may already have removed the record; then nothing is left to clean up.
    if (Find(handle) == nullptr) {
        return;
    }
    // This runs only after the children are gone. It sends WM_NCDESTROY, drops the window's timers
    // and queued messages, and clears focus and activation without messages. It then frees the
    // window's own device context, tells the display, and removes the record last.
    Send(window, WM_NCDESTROY, 0, 0);
    WindowManager().timers.KillAllOf(handle);
    WindowManager().queue.DropMessagesOf(handle);
    if (focus.focus == handle) {
        focus.focus = nullptr;
    }
    if (focus.active == handle) {
        focus.active = nullptr;
    }
    if (window->ownSurface != nullptr) {
        DeleteDC(window->ownSurface);
    }
    CurrentDisplay().WindowDestroyed(handle);
    WindowManager().windows.Remove(handle);
}

}  // namespace

// Child windows get no insets. Other windows get a 3-pixel frame for a dialog, thick or modal
// frame, or 1 pixel for a bare border. WS_CAPTION is WS_BORDER | WS_DLGFRAME, so a captioned
// window has a 3-pixel frame and, with the caption height, insets of {3, 21, 3, 3}.
void ClientInsets(DWORD style, DWORD exStyle, RECT& insets) {
    insets = RECT{0, 0, 0, 0};
    if ((style & WS_CHILD) != 0) {
        return;
    }
    int frame = 0;
    if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0 || (style & WS_THICKFRAME) != 0) {
        frame = DialogFrameWidth;
    } else if ((style & WS_BORDER) != 0) {
        frame = 1;
    }
    insets = RECT{frame, frame, frame, frame};
    if ((style & WS_CAPTION) == WS_CAPTION) {
        insets.top += CaptionHeight;
    }
}

// Returns the previous focus window. A handle not in the table is refused with null and nothing
// changes; null clears focus. Focus is stored before WM_KILLFOCUS, so the losing window's handler
// already sees the new focus. WM_SETFOCUS is sent only if no handler moved focus elsewhere in
// between.
HWND SetFocusWindow(HWND window) {
    FocusState& focus = WindowManager().focus;
    HWND previous = focus.focus;
    if (window != nullptr && Find(window) == nullptr) {
        return nullptr;
    }
    if (previous == window) {
        return previous;
    }
    focus.focus = window;
    if (previous != nullptr && Find(previous) != nullptr) {
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    }
    if (window != nullptr && Find(window) != nullptr && focus.focus == window) {
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND FocusWindow() {
    return WindowManager().focus.focus;
}
HWND ActiveWindow() {
    return WindowManager().focus.active;
}

// Activates one of our top-level windows; children are ignored. The window is raised and the
// display notified even when it is already active.
void ActivateWindow(HWND handle) {
    Window* window = Find(handle);
    if (window == nullptr || window->IsChild()) {
        return;
    }
    FocusState& focus = WindowManager().focus;
    WindowManager().windows.Raise(*window);
    Notify(window);
    if (focus.active == handle) {
        return;
    }
    HWND previous = focus.active;
    focus.active = handle;
    // The first activation after the application was inactive sends WM_ACTIVATEAPP TRUE to every
    // top-level window.
    if (!focus.applicationActive) {
        focus.applicationActive = true;
        for (Window* top : WindowManager().windows.TopLevelByZOrder()) {
            Send(top, WM_ACTIVATEAPP, TRUE, 0);
        }
    }
    if (previous != nullptr && Find(previous) != nullptr) {
        // The old window learns in lParam which window took activation, and the new one learns
        // which window it took it from.
        SendMessageA(previous, WM_ACTIVATE, 0 /* WA_INACTIVE */, reinterpret_cast<LPARAM>(handle));
    }
    if (Find(handle) == nullptr) {
        return;
    }
    SendMessageA(handle, WM_ACTIVATE, 1 /* WA_ACTIVE */, reinterpret_cast<LPARAM>(previous));
    if (Find(handle) != nullptr && focus.active == handle) {
        HWND focused = focus.focus;
        bool focusInside = false;
        // Walks from the focus window up through its parents. If handle is met, focus already lies
        // inside it and is kept; otherwise focus moves to handle itself.
        for (Window* at = Find(focused); at != nullptr; at = at->IsChild() ? Find(at->parent) : nullptr) {
            if (at->handle == handle) {
                focusInside = true;
            }
        }
        if (!focusInside) {
            SetFocusWindow(handle);
        }
    }
}

// Active is cleared before any message, so handlers of WM_ACTIVATE (inactive, with no other
// window) and of WM_ACTIVATEAPP FALSE already see no active window. Focus is cleared last.
void DeactivateApplication() {
    FocusState& focus = WindowManager().focus;
    if (!focus.applicationActive) {
        return;
    }
    HWND previous = focus.active;
    focus.applicationActive = false;
    focus.active = nullptr;
    if (previous != nullptr && Find(previous) != nullptr) {
        SendMessageA(previous, WM_ACTIVATE, 0, 0);
    }
    for (Window* top : WindowManager().windows.TopLevelByZOrder()) {
        Send(top, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (focus.focus != nullptr) {
        SetFocusWindow(nullptr);
    }
}

void SetCaptureWindow(HWND window) {
    // An unknown handle clears the capture rather than leaving the old one in place.
    WindowManager().focus.capture = Find(window) ? window : nullptr;
}
void ReleaseCaptureWindow() {
    WindowManager().focus.capture = nullptr;
}
HWND CaptureWindow() {
    return WindowManager().focus.capture;
}

void InvalidateWindow(HWND handle, bool erase) {
    if (Window* window = Find(handle)) {
        window->needsPaint = true;
        // Erase requests add up: a later call without erase keeps an earlier erase pending.
        window->needsErase = window->needsErase || erase;
        window->paintRetryAt = 0;
    }
}

void ValidateWindow(HWND handle) {
    if (Window* window = Find(handle)) {
        window->needsPaint = false;
        window->needsErase = false;
    }
}

bool WindowRect(HWND handle, RECT& rect) {
    Window* window = Find(handle);
    if (window == nullptr) {
        return false;
    }
    rect = window->rect;
    return true;
}

// Sets the rect directly; for a child it is relative to the parent's client area, as
// ClientOriginOnScreen reads it. Sizes below zero become zero. A pure move only notifies the
// display and sends no WM_MOVE. A resize also resizes the pixel surface, invalidates with erase
// and sends WM_SIZE with the new client size.
void MoveWindowTo(HWND handle, int x, int y, int width, int height) {
    Window* window = Find(handle);
    if (window == nullptr) {
        return;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    bool resized =
        (window->rect.right - window->rect.left) != width || (window->rect.bottom - window->rect.top) != height;
    window->rect = RECT{x, y, x + width, y + height};
    if (resized) {
        window->pixels->Resize(std::max(window->ClientWidth(), 0), std::max(window->ClientHeight(), 0));
        InvalidateWindow(handle, true);
        // A shown top-level window is erased inside the move, before WM_SIZE; a child (a
        // preview in another program's window too) keeps the erase for its paint.
        if (!window->IsChild() && window->visible) {
            window->needsErase = false;
            HDC surface = GetDC(handle);
            Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface), 0);
            ReleaseDC(handle, surface);
            // Handlers can destroy the window, so it is looked up again after each message before
            // the pointer is used.
            window = Find(handle);
            if (window == nullptr) {
                return;
            }
        }
        Send(window, WM_SIZE, 0, MAKELPARAM(window->ClientWidth(), window->ClientHeight()));
        window = Find(handle);
        if (window == nullptr) {
            return;
        }
    }
    Notify(window);
}

// Adds each level's rect origin and insets, up to the top-level window. Example: a child at (10,
// 5) with no insets, inside a top-level window at (100, 50) with insets {3, 21, 3, 3}, has its
// client origin at (113, 76). If a parent is not in the table, the sum stops there.
POINT ClientOriginOnScreen(HWND handle) {
    POINT origin{0, 0};
    for (Window* window = Find(handle); window != nullptr;) {
        origin.x += window->rect.left + window->insets.left;
        origin.y += window->rect.top + window->insets.top;
        if (!window->IsChild()) {
            break;
        }
        window = Find(window->parent);
    }
    return origin;
}

// These getters read an unknown handle as 0, an empty string or null.
DWORD WindowStyle(HWND handle) {
    return Find(handle) ? Find(handle)->style : 0;
}
// Only the field changes; insets, pixels and the display are left as they are.
void SetWindowStyleDirect(HWND handle, DWORD style) {
    if (Window* window = Find(handle)) {
        window->style = style;
    }
}
DWORD WindowExStyle(HWND handle) {
    return Find(handle) ? Find(handle)->exStyle : 0;
}
int WindowId(HWND handle) {
    return Find(handle) ? Find(handle)->id : 0;
}
HWND WindowOwner(HWND handle) {
    return Find(handle) ? Find(handle)->owner : nullptr;
}
std::string WindowText(HWND handle) {
    return Find(handle) ? Find(handle)->title : std::string();
}

void SetWindowTextDirect(HWND handle, const std::string& text) {
    if (Window* window = Find(handle)) {
        window->title = text;
        // The display is told because the composed caption shows the title.
        Notify(window);
    }
}

std::string WindowClassName(HWND handle) {
    return Find(handle) ? Find(handle)->windowClass->name : std::string();
}

std::vector<HWND> ChildWindows(HWND handle) {
    std::vector<HWND> children;
    for (Window* child : WindowManager().windows.ChildrenOf(handle)) {
        children.push_back(child->handle);
    }
    return children;
}

// False if the window or any of our ancestors is hidden; true once a visible top-level window is
// reached.
bool IsWindowVisible(HWND handle) {
    for (Window* window = Find(handle); window != nullptr;
         window = window->IsChild() ? Find(window->parent) : nullptr) {
        if (!window->visible) {
            return false;
        }
        if (!window->IsChild()) {
            return true;
        }
    }
    // Reached when the chain ends at a parent not in the table, so a shown child of another
    // program's window counts as visible. An unknown handle gives false.
    return Find(handle) != nullptr;
}

bool IsWindowEnabled(HWND handle) {
    return Find(handle) ? Find(handle)->enabled : false;
}

void EnableWindowDirect(HWND handle, bool enabled) {
    if (Window* window = Find(handle)) {
        window->enabled = enabled;
        // Controls look different when disabled; a top-level window (a modal dialog's owner)
        // keeps its pixels, as on the platform, so a saver behind a prompt is not wiped.
        if (window->IsChild()) {
            InvalidateWindow(handle, false);
        }
    }
}

// Climbs through parents while they are in the table. For a child of another program's window it
// returns that child; null stays null.
Window* TopLevel(Window* window) {
    while (window != nullptr && window->IsChild() && WindowManager().windows.Find(window->parent) != nullptr) {
        window = WindowManager().windows.Find(window->parent);
    }
    return window;
}

HWND OwnTopLevel(HWND handle) {
    Window* window = TopLevel(Find(handle));
    return window != nullptr ? window->handle : nullptr;
}

LONG_PTR WindowUserData(HWND handle) {
    return Find(handle) ? Find(handle)->userData : 0;
}

void SetWindowUserData(HWND handle, LONG_PTR value) {
    if (Window* window = Find(handle)) {
        window->userData = value;
    }
}

std::shared_ptr<Surface> WindowPixels(HWND handle) {
    return Find(handle) ? Find(handle)->pixels : nullptr;
}

// Flags the class as a system class; whatever RegisterClass returns is not checked here.
void RegisterSystemClass(const char* name, WNDPROC procedure, UINT style, HBRUSH background) {
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = name;
    windowClass->procedure = procedure;
    windowClass->style = style;
    windowClass->background = background;
    windowClass->system = true;
    WindowManager().windows.RegisterClass(std::move(windowClass));
}

}  // namespace standin

using standin::Window;

// Returns 0 for a missing structure, name or procedure, for a class name given as an atom, for an
// empty name, or for a class RegisterClass refuses.
ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName)) {
        return 0;
    }
    auto registered = std::make_shared<standin::WindowClass>();
    registered->name = windowClass->lpszClassName;
    registered->style = windowClass->style;
    registered->procedure = windowClass->lpfnWndProc;
    registered->instance = windowClass->hInstance;
    registered->background = windowClass->hbrBackground;
    if (registered->name.empty() || !standin::WindowManager().windows.RegisterClass(std::move(registered))) {
        return 0;
    }
    return standin::WindowManager().windows.NextClassAtom();
}

// Creation follows the platform's order: the record is added and the display told, then
// WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, then showing when WS_VISIBLE is set. A zero from
// WM_NCCREATE or -1 from WM_CREATE destroys the window and returns null.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    (void)instance;
    if (className == nullptr || IS_INTRESOURCE(className)) {
        return nullptr;
    }
    std::shared_ptr<standin::WindowClass> windowClass = standin::WindowManager().windows.FindClass(className);
    if (windowClass == nullptr) {
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !IsWindow(parent)) {
        return nullptr;  // a child needs a live parent
    }
    auto window = std::make_unique<Window>();
    window->windowClass = windowClass;
    window->procedure = windowClass->procedure;
    window->title = windowName != nullptr ? windowName : "";
    window->style = style;
    window->exStyle = exStyle;
    window->enabled = (style & WS_DISABLED) == 0;
    if (child) {
        window->parent = parent;
        // A child's menu argument is its control id.
        window->id = static_cast<int>(reinterpret_cast<std::intptr_t>(menu));
    } else if (parent != nullptr && standin::WindowManager().windows.Find(parent) != nullptr) {
        // The owner of a top-level window is the top-level window of what was passed.
        window->owner = standin::TopLevel(standin::WindowManager().windows.Find(parent))->handle;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The sizes were clamped, so right never falls below left.
    window->rect = RECT{x, y, x + width, y + height};
    standin::ClientInsets(style, exStyle, window->insets);
    // A window shown by itself keeps its pixels where the display reads them.
    const bool shownByItself = !child || standin::WindowManager().windows.Find(parent) == nullptr;
    // The client surface has the client size; only windows shown by themselves get the display's
    // pixel store.
    window->pixels = std::make_shared<standin::Surface>(
        standin::Surface::MakeXrgb(std::max(window->ClientWidth(), 0), std::max(window->ClientHeight(), 0),
                                   shownByItself ? standin::CurrentDisplay().WindowPixelStore() : nullptr));
    window->pixels->KnownBlack();
    Window* added = standin::WindowManager().windows.Add(std::move(window));
    HWND handle = added->handle;
    standin::CurrentDisplay().WindowCreated(handle);

    // CREATESTRUCTA fields in order: lpCreateParams, hInstance, hMenu, hwndParent, cy, cx, y, x,
    // style, name, class, exStyle. The size passed is the clamped one.
    CREATESTRUCTA creation{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                           windowName, className, exStyle};
    if (SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&creation)) == 0 ||
        SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!IsWindow(handle)) {
        return nullptr;  // destroyed while it was being created
    }
    // Looked up again after the creation handlers ran. WM_SIZE then reports the client size and
    // WM_MOVE the window's top-left.
    added = standin::WindowManager().windows.Find(handle);
    SendMessageA(handle, WM_SIZE, 0, MAKELPARAM(added->ClientWidth(), added->ClientHeight()));
    SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(added->rect.left, added->rect.top));
    // Looked up once more, since WM_SIZE and WM_MOVE handlers may destroy the window.
    added = standin::WindowManager().windows.Find(handle);
    if (added != nullptr && (style & WS_VISIBLE) != 0) {
        standin::ShowNewWindow(added);
    }
    // A handler run during showing may still destroy the window; the result is then null.
    return IsWindow(handle) ? handle : nullptr;
}

// A call made while destruction is running returns FALSE. Owned windows go first; if that also
// tears down this window, the call still returns TRUE. A visible top-level window is hidden and
// the display told before its tree is destroyed, without WM_SHOWWINDOW.
BOOL WINAPI DestroyWindow(HWND handle) {
    Window* window = standin::WindowManager().windows.Find(handle);
    if (window == nullptr || window->destroying) {
        return FALSE;
    }
    standin::DestroyOwnedWindows(handle);
    window = standin::WindowManager().windows.Find(handle);
    if (window == nullptr || window->destroying) {
        return TRUE;
    }
    if (window->visible && !window->IsChild()) {
        window->visible = false;
        standin::CurrentDisplay().WindowChanged(handle);
    }
    standin::DestroyTree(window);
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND handle, int command) {
    Window* window = standin::WindowManager().windows.Find(handle);
    if (window == nullptr) {
        return FALSE;
    }
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    // Every command except SW_HIDE shows, and nothing happens when the state already matches.
    // Showing goes through ShowNewWindow, so a top-level window is activated and erased each time
    // it is shown. Returns the earlier visibility.
    bool show = command != SW_HIDE;
    if (show == window->visible) {
        return wasVisible;
    }
    if (show) {
        standin::ShowNewWindow(window);
    } else {
        window->visible = false;
        SendMessageA(handle, WM_SHOWWINDOW, FALSE, 0);
        standin::CurrentDisplay().WindowChanged(handle);
    }
    return wasVisible;
}

// Searches our top-level windows not being destroyed, in All() order. A null argument matches
// anything; class names compare without regard to case, titles exactly. If none match, the display
// searches other programs' windows.
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
    for (Window* window : standin::WindowManager().windows.All()) {
        if (window->IsChild() || window->destroying) {
            continue;
        }
        bool classMatches =
            className == nullptr || standin::LowerCase(window->windowClass->name) == standin::LowerCase(className);
        bool titleMatches = windowName == nullptr || window->title == windowName;
        if (classMatches && titleMatches) {
            return window->handle;
        }
    }
    return standin::CurrentDisplay().FindForeignWindow(className, windowName);
}

// Handles of other programs' windows known to the display also count.
BOOL WINAPI IsWindow(HWND handle) {
    if (handle == nullptr) {
        return FALSE;
    }
    Window* window = standin::WindowManager().windows.Find(handle);
    if (window != nullptr) {
        return TRUE;
    }
    return standin::CurrentDisplay().IsForeignWindow(handle) ? TRUE : FALSE;
}

HWND WINAPI GetParent(HWND handle) {
    Window* window = standin::WindowManager().windows.Find(handle);
    if (window == nullptr) {
        return nullptr;
    }
    // A child reports its parent, a top-level window its owner.
    return window->IsChild() ? window->parent : window->owner;
}

BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    if (Window* window = standin::WindowManager().windows.Find(handle)) {
        *rect = RECT{0, 0, std::max(window->ClientWidth(), 0), std::max(window->ClientHeight(), 0)};
        return TRUE;
    }
    int width = 0;
    int height = 0;
    // For a window not in the table, the display reports the client size of another program's
    // window.
    if (standin::CurrentDisplay().ForeignClientSize(handle, width, height)) {
        *rect = RECT{0, 0, width, height};
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI SetForegroundWindow(HWND handle) {
    Window* window = standin::WindowManager().windows.Find(handle);
    if (window == nullptr) {
        // Not ours: the display is asked to raise another program's window.
        return standin::CurrentDisplay().RaiseForeignWindow(handle) ? TRUE : FALSE;
    }
    // A child activates its top-level window. If the topmost ancestor found is a child of another
    // program's window, ActivateWindow ignores it, yet TRUE is returned.
    standin::ActivateWindow(standin::TopLevel(window)->handle);
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void) {
    return standin::WindowManager().focus.active;
}

int WINAPI GetSystemMetrics(int index) {
    switch (index) {
        // Only the screen size is answered; every other index gives 0.
        case SM_CXSCREEN:
            return standin::CurrentDisplay().ScreenWidth();
        case SM_CYSCREEN:
            return standin::CurrentDisplay().ScreenHeight();
        default:
            return 0;
    }
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (point == nullptr) {
        return FALSE;
    }
    // Input is polled first, so the position includes pointer motion not yet handled.
    standin::CurrentDisplay().PollInput();
    *point = standin::WindowManager().pointer.position;
    return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    HCURSOR previous = standin::WindowManager().pointer.cursor;
    standin::WindowManager().pointer.cursor = cursor;
    // A null cursor hides the pointer on the display.
    standin::CurrentDisplay().PointerHidden(cursor == nullptr);
    return previous;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR iconName) {
    // Icons are not among the resources the stand-in reads: the program carries none, and
    // a stock icon is only a picture for a window list that the stand-in does not have.
    (void)instance;
    (void)iconName;
    return nullptr;
}

HDC WINAPI GetDC(HWND handle) {
    Window* window = standin::WindowManager().windows.Find(handle);
    if (window == nullptr) {
        return nullptr;
    }
    // A CS_OWNDC class gets one device context per window, made on first use and returned on every
    // call. Other classes get a new one over the window's pixels on each call, which ReleaseDC
    // deletes.
    if ((window->windowClass->style & CS_OWNDC) != 0) {
        if (window->ownSurface == nullptr) {
            window->ownSurface = standin::CreateSurfaceDc(window->pixels);
        }
        return window->ownSurface;
    }
    return standin::CreateSurfaceDc(window->pixels);
}

int WINAPI ReleaseDC(HWND handle, HDC surface) {
    Window* window = standin::WindowManager().windows.Find(handle);
    if (window == nullptr || surface == nullptr) {
        return 0;
    }
    if (surface == window->ownSurface) {
        return 1;  // a window's own surface lives as long as the window
    }
    // Returns 1 when deletion succeeds, 0 otherwise.
    return DeleteDC(surface) ? 1 : 0;
}
