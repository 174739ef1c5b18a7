// Keys, pointer moves and buttons become the platform's messages for the window that
// should get them.
#include "platform/linux/window/input.h"

#include <algorithm>
#include <deque>

#include "platform/linux/window/window_internals.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

namespace {

constexpr WPARAM KeyStateLeftButton = 0x0001;    // MK_LBUTTON
constexpr WPARAM KeyStateRightButton = 0x0002;   // MK_RBUTTON
constexpr WPARAM KeyStateMiddleButton = 0x0010;  // MK_MBUTTON
constexpr LRESULT MouseActivateNoActivate = 3;   // MA_NOACTIVATE
constexpr LRESULT MouseActivateNoActivateAndEat = 4;

// Presses whose key-down messages wait to be translated; a few are enough to cover typing
// faster than the loop runs, and old ones whose messages were never translated drop out.
constexpr std::size_t TypedKeysKept = 32;

bool TransparentToPointer(const Window& window) {
    return LowerCase(window.windowClass->name) == "button" && (window.style & 0xF) == BS_GROUPBOX;
}

bool Contains(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The deepest visible child of `parent` under a point given in the parent's client coordinates.
HWND ChildAt(HWND parent, POINT point) {
    for (Window* child : WindowManager().windows.ChildrenOf(parent)) {
        if (!child->visible || TransparentToPointer(*child) || !Contains(child->rect, point)) {
            continue;
        }
        POINT inner{point.x - child->rect.left - child->insets.left, point.y - child->rect.top - child->insets.top};
        HWND deeper = ChildAt(child->handle, inner);
        return deeper != nullptr ? deeper : child->handle;
    }
    return nullptr;
}

bool EnabledWithAncestors(HWND handle) {
    for (Window* window = WindowManager().windows.Find(handle); window != nullptr;
         window = window->IsChild() ? WindowManager().windows.Find(window->parent) : nullptr) {
        if (!window->enabled) {
            return false;
        }
    }
    return true;
}

LPARAM ClientPoint(HWND window, POINT screen) {
    POINT origin = ClientOriginOnScreen(window);
    return MAKELPARAM(static_cast<short>(screen.x - origin.x), static_cast<short>(screen.y - origin.y));
}

HWND PointerTarget(HWND coveredBy) {
    HWND capture = CaptureWindow();
    if (capture != nullptr) {
        return capture;
    }
    HWND under = WindowAtScreenPoint(WindowManager().pointer.position);
    return under != nullptr || coveredBy == nullptr || !IsWindow(coveredBy) ? under : coveredBy;
}

LPARAM ScreenPoint(POINT screen) {
    return MAKELPARAM(static_cast<short>(screen.x), static_cast<short>(screen.y));
}

// Which part of the target the pointer is over, as the window itself answers; a window
// holding the capture gets everything as client input.
LRESULT PointerHit(HWND target) {
    // A capture, and a window standing in for the covered screen around it, take the pointer
    // as if it were over their client area.
    if (CaptureWindow() != nullptr || WindowAtScreenPoint(WindowManager().pointer.position) != target) {
        return HTCLIENT;
    }
    return SendMessageA(target, WM_NCHITTEST, 0, ScreenPoint(WindowManager().pointer.position));
}

// The message for a pointer event: the client one with client coordinates, or the
// non-client one with the hit and screen coordinates. Only the left button has non-client
// messages here; other buttons on a frame do nothing.
void PostPointerMessage(HWND target, LRESULT hit, UINT clientMessage, UINT nonClientMessage) {
    POINT at = WindowManager().pointer.position;
    if (hit == HTCLIENT) {
        PostMessageA(target, clientMessage, WindowManager().pointer.buttons, ClientPoint(target, at));
    } else if (nonClientMessage != 0) {
        PostMessageA(target, nonClientMessage, static_cast<WPARAM>(hit), ScreenPoint(at));
    }
}

}  // namespace

HWND WindowAtScreenPoint(POINT point) {
    std::vector<Window*> tops = WindowManager().windows.TopLevelByZOrder();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* top = *it;
        if (!top->visible || !Contains(top->rect, point)) {
            continue;
        }
        POINT inner{point.x - top->rect.left - top->insets.left, point.y - top->rect.top - top->insets.top};
        HWND child = ChildAt(top->handle, inner);
        return child != nullptr ? child : top->handle;
    }
    // Windows of ours inside another program's window (a preview): that window sits at the
    // screen's origin on the headless display.
    for (Window* window : WindowManager().windows.All()) {
        if (window->IsChild() && WindowManager().windows.Find(window->parent) == nullptr && window->visible &&
            Contains(window->rect, point)) {
            POINT inner{point.x - window->rect.left, point.y - window->rect.top};
            HWND child = ChildAt(window->handle, inner);
            return child != nullptr ? child : window->handle;
        }
    }
    return nullptr;
}

// Posts the key message to the focus; false when no window of ours takes keys now.
static bool PostKey(UINT virtualKey, bool down) {
    FocusState& focus = WindowManager().focus;
    HWND target = focus.focus != nullptr ? focus.focus : focus.active;
    if (target == nullptr || !EnabledWithAncestors(target)) {
        return false;
    }
    LPARAM flags = 1 | (static_cast<LPARAM>(virtualKey & 0xFF) << 16);
    if (!down) {
        flags |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    }
    return PostMessageA(target, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, flags) != FALSE;
}

void InjectKey(UINT virtualKey, bool down) {
    PostKey(virtualKey, down);
}

void InjectKey(UINT virtualKey, bool down, unsigned char character) {
    if (PostKey(virtualKey, down) && down) {
        std::deque<TypedKey>& typedKeys = WindowManager().typedKeys;
        if (typedKeys.size() == TypedKeysKept) {
            typedKeys.pop_front();
        }
        typedKeys.push_back(TypedKey{virtualKey, character});
    }
}

bool TakeTypedCharacter(UINT virtualKey, int& character) {
    std::deque<TypedKey>& typedKeys = WindowManager().typedKeys;
    for (auto it = typedKeys.begin(); it != typedKeys.end(); ++it) {
        if (it->virtualKey == virtualKey) {
            character = it->character;
            typedKeys.erase(typedKeys.begin(), it + 1);  // older presses were never translated
            return true;
        }
    }
    return false;
}

void InjectPointerMove(int x, int y) {
    InjectPointerMove(x, y, nullptr);
}

void InjectPointerMove(int x, int y, HWND coveredBy) {
    PointerState& pointer = WindowManager().pointer;
    if (pointer.position.x == x && pointer.position.y == y) {
        return;
    }
    pointer.position = POINT{x, y};
    HWND target = PointerTarget(coveredBy);
    if (target == nullptr || !EnabledWithAncestors(target)) {
        return;
    }
    LRESULT hit = PointerHit(target);
    if (CaptureWindow() == nullptr && IsWindow(target)) {
        SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, WM_MOUSEMOVE));
    }
    if (IsWindow(target)) {
        PostPointerMessage(target, hit, WM_MOUSEMOVE, WM_NCMOUSEMOVE);
    }
}

void InjectButton(MouseButton button, bool down) {
    InjectButton(button, down, nullptr);
}

void InjectButton(MouseButton button, bool down, HWND coveredBy) {
    static const UINT downMessages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT upMessages[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT nonClientDownMessages[] = {WM_NCLBUTTONDOWN, 0, 0};
    static const UINT nonClientUpMessages[] = {WM_NCLBUTTONUP, 0, 0};
    static const WPARAM states[] = {KeyStateLeftButton, KeyStateRightButton, KeyStateMiddleButton};
    int index = static_cast<int>(button);
    PointerState& pointer = WindowManager().pointer;
    pointer.buttons = down ? (pointer.buttons | states[index]) : (pointer.buttons & ~states[index]);
    HWND target = PointerTarget(coveredBy);
    if (target == nullptr || !EnabledWithAncestors(target)) {
        return;
    }
    LRESULT hit = PointerHit(target);
    if (!IsWindow(target)) {
        return;
    }
    if (down) {
        HWND top = OwnTopLevel(target);
        if (top != nullptr && top != WindowManager().focus.active && EnabledWithAncestors(top)) {
            // A window that answers MA_NOACTIVATE (a drop-down list) is clicked without
            // taking the activation.
            LRESULT answer = SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                          MAKELPARAM(hit, downMessages[index]));
            if (answer != MouseActivateNoActivate && answer != MouseActivateNoActivateAndEat && IsWindow(top)) {
                ActivateWindow(top);
            }
            if (answer == MouseActivateNoActivateAndEat) {
                return;
            }
        }
        if (!IsWindow(target)) {
            return;
        }
    }
    PostPointerMessage(target, hit, down ? downMessages[index] : upMessages[index],
                       down ? nonClientDownMessages[index] : nonClientUpMessages[index]);
}

void InjectFocus(HWND window) {
    FocusState& focus = WindowManager().focus;
    if (IsWindowEnabled(window) && (!focus.applicationActive || focus.active != window)) {
        ActivateWindow(window);
    }
}

void InjectPlacement(HWND window, const RECT& rect) {
    RECT now{};
    if (WindowRect(window, now) &&
        (now.left != rect.left || now.top != rect.top || now.right != rect.right || now.bottom != rect.bottom)) {
        MoveWindowTo(window, rect.left, rect.top, std::max<int>(rect.right - rect.left, 0),
                     std::max<int>(rect.bottom - rect.top, 0));
    }
}

POINT PointerPosition() {
    return WindowManager().pointer.position;
}

void PlacePointer(int x, int y) {
    WindowManager().pointer.position = POINT{x, y};
}

}  // namespace standin
