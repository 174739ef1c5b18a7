/*
 * Turns each X server event into the window manager's input or into news for the mirrors. Handle
 * first drops input that does not count, then takes the root's news of other windows, then
 * dispatches core events through a static table of member-function pointers indexed by event type,
 * and last checks MIT-SHM's completion event, whose type number the server assigns at run time.
 * Focus loss is only recorded while a batch is read; SettleFocus, called after the batch, asks the
 * server where the focus is and decides deactivation once.
 */
#include "platform/linux/display/x11_events.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <optional>

#include "platform/linux/display/x11_keys.h"
#include "platform/linux/window/input.h"

namespace standin::x11 {

namespace {

using Table = std::array<bool (EventTranslator::*)(XEvent&), LASTEvent>;

// Only X buttons 1 to 3 become presses; any other number, wheel steps included, gives nothing and
// OnButton drops the event unhandled.
std::optional<MouseButton> MouseButtonOf(unsigned button) {
    switch (button) {
        case Button1:
            return MouseButton::Left;
        case Button2:
            return MouseButton::Middle;
        case Button3:
            return MouseButton::Right;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Built once; every type not set here stays null, so Handle passes over it. For example
// CreateNotify has no entry and only counts through the root's news.
const Table EventTranslator::handlers_ = [] {
    Table table{};
    table[KeyPress] = &EventTranslator::OnKey;
    table[KeyRelease] = &EventTranslator::OnKey;
    table[ButtonPress] = &EventTranslator::OnButton;
    table[ButtonRelease] = &EventTranslator::OnButton;
    table[MotionNotify] = &EventTranslator::OnMotion;
    table[Expose] = &EventTranslator::OnExpose;
    table[MapNotify] = &EventTranslator::OnMap;
    table[UnmapNotify] = &EventTranslator::OnUnmap;
    table[DestroyNotify] = &EventTranslator::OnDestroy;
    table[ConfigureNotify] = &EventTranslator::OnConfigure;
    table[FocusIn] = &EventTranslator::OnFocusIn;
    table[FocusOut] = &EventTranslator::OnFocusOut;
    table[ClientMessage] = &EventTranslator::OnClientMessage;
    table[VisibilityNotify] = &EventTranslator::OnVisibility;
    return table;
}();

bool EventTranslator::Handle(XEvent& event) {
    // Checked before any handler, so input sent by another program or arriving while the mirrors
    // refuse input never reaches OnKey, OnButton or OnMotion.
    if (IsInput(event.type) && !InputCounts(event)) {
        return false;
    }
    // Must come before the table: MapNotify, UnmapNotify, DestroyNotify and ConfigureNotify also
    // have table handlers, which would take another program's window as news of a mirror.
    if (IsNewsOfTheRoot(event)) {
        return OnNewsOfTheRoot(event);
    }
    // Extension events are numbered at or above LASTEvent, so only core types index the table and
    // cannot read past its end.
    if (event.type >= 0 && event.type < LASTEvent && handlers_[event.type] != nullptr) {
        return (this->*handlers_[event.type])(event);
    }
    if (event.type == server_.completionEvent) {
        return OnPictureRead(event);
    }
    return false;
}

bool EventTranslator::IsInput(int type) {
    return type == KeyPress || type == KeyRelease || type == ButtonPress || type == ButtonRelease ||
           type == MotionNotify;
}

bool EventTranslator::InputCounts(const XEvent& event) const {
    return event.xany.send_event == False && mirrors_.InputAllowed();
}

bool EventTranslator::IsNewsOfTheRoot(const XEvent& event) const {
    // Events selected with SubstructureNotifyMask name the root as their event window and the
    // child they are about separately (an event the root gives about itself names it twice).
    if (event.xany.window != server_.root) {
        return false;
    }
    // For example a ConfigureNotify with xany.window the root and xconfigure.window some child is
    // news; the root's own resize names the root twice and goes to OnConfigure.
    switch (event.type) {
        case CreateNotify:
            return event.xcreatewindow.window != server_.root;
        case DestroyNotify:
            return event.xdestroywindow.window != server_.root;
        case UnmapNotify:
            return event.xunmap.window != server_.root;
        case MapNotify:
            return event.xmap.window != server_.root;
        case ReparentNotify:
            return event.xreparent.window != server_.root;
        case ConfigureNotify:
            return event.xconfigure.window != server_.root;
        case GravityNotify:
            return event.xgravity.window != server_.root;
        case CirculateNotify:
            return event.xcirculate.window != server_.root;
        default:
            return false;
    }
}

// Creation, destruction, unmapping, reparenting and gravity moves cannot put a window above the
// saver, so they return false as unhandled.
bool EventTranslator::OnNewsOfTheRoot(XEvent& event) {
    // A window shown, moved or restacked may now lie above the full-screen saver.
    if (event.type == MapNotify || event.type == ConfigureNotify || event.type == CirculateNotify) {
        mirrors_.NoteStackingNews();
        return true;
    }
    return false;
}

bool EventTranslator::OnVisibility(XEvent& event) {
    // Our own windows above it (the password prompt) cover it too: KeepOnTop tells them apart.
    if (event.xvisibility.state != VisibilityUnobscured) {
        mirrors_.NoteStackingNews();
    }
    return true;
}

// XLookupString gives the typed bytes and the shifted keysym; XLookupKeysym index 0 gives the
// unshifted one. VirtualKeyOfEvent picks the key from both, and 0 means no key of ours, so the
// event is dropped. Only a press carries a typed character.
bool EventTranslator::OnKey(XEvent& event) {
    char typed[8];
    KeySym shifted = NoSymbol;
    int length = XLookupString(&event.xkey, typed, sizeof typed, &shifted, nullptr);
    UINT key = VirtualKeyOfEvent(shifted, XLookupKeysym(&event.xkey, 0));
    if (key == 0) {
        return false;
    }
    if (event.type == KeyPress) {
        InjectKey(key, true, TypedCharacter(typed, length));
    } else {
        InjectKey(key, false);
    }
    return true;
}

bool EventTranslator::OnButton(XEvent& event) {
    std::optional<MouseButton> button = MouseButtonOf(event.xbutton.button);
    if (!button) {
        return false;  // wheel steps are not presses
    }
    const HWND saver = mirrors_.FullScreenWindow();
    // The pointer is moved first so the press lands where it happened. Root coordinates become
    // screen coordinates by subtracting the origin: with the screen at x 1920, a press at root x
    // 2000 arrives at 80.
    InjectPointerMove(event.xbutton.x_root - server_.originX, event.xbutton.y_root - server_.originY, saver);
    InjectButton(*button, event.type == ButtonPress, saver);
    return true;
}

bool EventTranslator::OnMotion(XEvent& event) {
    // Only where the pointer is now matters: skip straight on to the last of the moves that
    // follow one another (never past a press, which must see its own place).
    XEvent next;
    // QueuedAlready counts only events Xlib has already read, so this loop never reads the
    // connection. Each following motion overwrites `event`, and the last one's coordinates are
    // injected.
    while (XEventsQueued(server_.display, QueuedAlready) > 0) {
        XPeekEvent(server_.display, &next);  // one is queued: this does not wait
        if (next.type != MotionNotify) {
            break;
        }
        XNextEvent(server_.display, &event);
    }
    InjectPointerMove(event.xmotion.x_root - server_.originX, event.xmotion.y_root - server_.originY,
                      mirrors_.FullScreenWindow());
    return true;
}

bool EventTranslator::OnExpose(XEvent& event) {
    mirrors_.Exposed(event.xexpose.window);
    return true;
}

bool EventTranslator::OnMap(XEvent& event) {
    mirrors_.Mapped(event.xmap.window);
    return true;
}

bool EventTranslator::OnUnmap(XEvent& event) {
    mirrors_.Unmapped(event.xunmap.window);
    return true;
}

bool EventTranslator::OnDestroy(XEvent& event) {
    mirrors_.Destroyed(event.xdestroywindow.window);
    return true;
}

bool EventTranslator::OnConfigure(XEvent& event) {
    mirrors_.Configured(event.xconfigure);
    return true;
}

bool EventTranslator::OnFocusIn(XEvent& event) {
    HWND window = nullptr;
    // The focus counts only for a mode and detail FocusInCounts accepts, and only when the window
    // is one of our mirrors.
    if (FocusInCounts(event.xfocus.mode, event.xfocus.detail) && mirrors_.OfXWindow(event.xfocus.window, &window)) {
        InjectFocus(window);
    }
    return true;
}

bool EventTranslator::OnFocusOut(XEvent& event) {
    // Kept set once any FocusOut in the batch counted, even if later ones do not; only SettleFocus
    // clears it.
    focusLost_ = focusLost_ || FocusOutCounts(event.xfocus.mode, event.xfocus.detail);
    return true;
}

bool EventTranslator::OnClientMessage(XEvent& event) {
    HWND window = nullptr;
    // A window manager's close request (the delete-window protocol) becomes WM_CLOSE posted to the
    // mirrored window; other client messages are unhandled.
    if (event.xclient.message_type == server_.atoms.protocols &&
        static_cast<Atom>(event.xclient.data.l[0]) == server_.atoms.deleteWindow &&
        mirrors_.OfXWindow(event.xclient.window, &window) != nullptr) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

bool EventTranslator::OnPictureRead(XEvent& event) {
    const auto& completion = reinterpret_cast<XShmCompletionEvent&>(event);
    mirrors_.PictureRead(completion.shmseg, completion.serial);
    // Returns false, so a completion alone does not count as a handled event for the caller.
    return false;
}

void EventTranslator::SettleFocus() {
    if (!focusLost_) {
        return;
    }
    focusLost_ = false;
    ::Window focus = 0;
    int revert = 0;
    // The focus is read from the server once, after the batch, so a loss followed by a return
    // within one batch does not deactivate.
    XGetInputFocus(server_.display, &focus, &revert);
    mirrors_.FocusNowAt(focus);
    // A locking run without its grabs asks for no password, which the activation's loss would.
    if (FocusWentToAnotherProgram(focus, server_.root, mirrors_.Owns(focus)) && mirrors_.InputAllowed()) {
        DeactivateApplication();
    }
}

}  // namespace standin::x11
