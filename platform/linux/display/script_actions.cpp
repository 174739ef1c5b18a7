// The script's dialog verbs as a user's gestures. The control's place comes from the window
// manager (its client rectangle on the screen) and its state from the control's own
// messages; the input goes in through the window manager's input functions, as the display
// hands over real input, so the action runs from the message loop: a button that opens
// another modal dialog does so from a dispatched message, not from inside the script reader.
#include "platform/linux/display/script_actions.h"

#include <algorithm>
#include <memory>

#include "platform/linux/controls/controls.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/window/input.h"
#include "platform/linux/window/window_internals.h"

namespace standin {

namespace {

constexpr int DropButtonWidth = 16;  // a combo box's drop button sits at its right end
constexpr int DropButtonInset = 2;

HWND ActiveControl(int controlId, const char* className, const char* kind, std::string& error) {
    HWND dialog = ActiveModalDialog();
    if (dialog == nullptr) {
        error = "no dialog or message box is active";
        return nullptr;
    }
    HWND control = GetDlgItem(dialog, controlId);
    if (control == nullptr) {
        error = "the active dialog '" + WindowText(dialog) + "' has no control " + std::to_string(controlId);
        return nullptr;
    }
    if (!IsClass(control, className)) {
        error = "control " + std::to_string(controlId) + " is not a " + kind;
        return nullptr;
    }
    if (!IsWindowEnabled(control) || !IsWindowVisible(control)) {
        error = "control " + std::to_string(controlId) + " is disabled or hidden";
        return nullptr;
    }
    return control;
}

// A point of the control's client area, given from its client origin, on the screen.
POINT OnScreen(HWND control, int x, int y) {
    const POINT origin = ClientOriginOnScreen(control);
    return POINT{origin.x + x, origin.y + y};
}

void PointAt(POINT point) {
    InjectPointerMove(point.x, point.y);
}

void Click(POINT point) {
    PointAt(point);
    InjectButton(MouseButton::Left, true);
    InjectButton(MouseButton::Left, false);
}

// The key a character is typed with: letters and digits have their own; any other character
// comes as the platform's packet key, which carries a character and does nothing else, so
// a control sees exactly that character (and no Space or Enter it would act on).
UINT KeyTyping(unsigned char character) {
    constexpr UINT PacketKey = 0xE7;  // VK_PACKET
    if (character >= 'a' && character <= 'z') {
        return character - 'a' + 'A';
    }
    if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9')) {
        return character;
    }
    return PacketKey;
}

void Stroke(UINT virtualKey) {
    InjectKey(virtualKey, true);
    InjectKey(virtualKey, false);
}

// Whether a click at `point` reaches `control` (no other window of ours lies over it there).
bool Reaches(HWND control, POINT point, std::string& error) {
    if (WindowAtScreenPoint(point) != control) {
        error = "control " + std::to_string(WindowId(control)) + " is covered where it would be clicked";
        return false;
    }
    return true;
}

// ---- the scroll bar as its user sees it -----------------------------------------------------

// Arrow buttons at both ends as long as the bar is thick, the thumb square within the track
// between them, placed in proportion to the position; no thumb when the range is empty or
// the track too short to hold one.
struct BarLook {
    bool vertical = false;
    int length = 0;
    int thickness = 0;
    int arrow = 0;
    int trackStart = 0;
    int trackEnd = 0;
    int thumbSize = 0;
    int thumbStart = 0;
    int minimum = 0;
    int maximum = 0;
};

BarLook LookOf(HWND bar) {
    BarLook look;
    RECT client{};
    GetClientRect(bar, &client);
    look.vertical = (WindowStyle(bar) & SBS_VERT) != 0;
    look.length = look.vertical ? client.bottom : client.right;
    look.thickness = look.vertical ? client.right : client.bottom;
    look.arrow = std::min(look.thickness, look.length / 2);
    look.trackStart = look.arrow;
    look.trackEnd = look.length - look.arrow;
    SendMessageA(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&look.minimum), reinterpret_cast<LPARAM>(&look.maximum));
    const int position = static_cast<int>(SendMessageA(bar, SBM_GETPOS, 0, 0));
    const int track = look.trackEnd - look.trackStart;
    constexpr int ShortestTrackWithThumb = 8;
    if (look.maximum > look.minimum && track >= ShortestTrackWithThumb) {
        look.thumbSize = std::min(look.thickness, track);
        const long long span = static_cast<long long>(look.maximum) - look.minimum;
        look.thumbStart = look.trackStart + static_cast<int>((static_cast<long long>(position) - look.minimum) *
                                                             (track - look.thumbSize) / span);
    }
    return look;
}

POINT AlongBar(HWND bar, const BarLook& look, int along) {
    return look.vertical ? OnScreen(bar, look.thickness / 2, along) : OnScreen(bar, along, look.thickness / 2);
}

// Pointer down on the thumb's centre, moved until the thumb's start is where `target`
// belongs (the nearest pixel), let go.
bool DragThumb(HWND bar, const BarLook& look, int target, std::string& error) {
    if (look.thumbSize == 0) {
        error = "scroll bar " + std::to_string(WindowId(bar)) + " has no thumb to drag";
        return false;
    }
    const long long span = static_cast<long long>(look.maximum) - look.minimum;
    const long long travel = look.trackEnd - look.trackStart - look.thumbSize;
    const long long offset = std::clamp<long long>(target, look.minimum, look.maximum) - look.minimum;
    const int destination = look.trackStart + static_cast<int>((offset * travel + span / 2) / span);
    const POINT grab = AlongBar(bar, look, look.thumbStart + look.thumbSize / 2);
    if (!Reaches(bar, grab, error)) {
        return false;
    }
    PointAt(grab);
    InjectButton(MouseButton::Left, true);
    PointAt(AlongBar(bar, look, destination + look.thumbSize / 2));
    InjectButton(MouseButton::Left, false);
    return true;
}

bool ClickAlong(HWND bar, const BarLook& look, int along, std::string& error) {
    const POINT point = AlongBar(bar, look, along);
    if (!Reaches(bar, point, error)) {
        return false;
    }
    Click(point);
    return true;
}

bool Scroll(HWND bar, ScrollAction action, int position, std::string& error) {
    const BarLook look = LookOf(bar);
    const int thumbEnd = look.thumbStart + look.thumbSize;
    switch (action) {
        case ScrollAction::LineLeft:
            return ClickAlong(bar, look, look.arrow / 2, error);
        case ScrollAction::LineRight:
            return ClickAlong(bar, look, look.trackEnd + look.arrow / 2, error);
        case ScrollAction::PageLeft:
            // With the thumb against that end there is no track to click: the bar stays.
            return look.thumbSize == 0 || look.thumbStart == look.trackStart ||
                   ClickAlong(bar, look, (look.trackStart + look.thumbStart) / 2, error);
        case ScrollAction::PageRight:
            return look.thumbSize == 0 || thumbEnd == look.trackEnd ||
                   ClickAlong(bar, look, (thumbEnd + look.trackEnd) / 2, error);
        case ScrollAction::Left:
        case ScrollAction::Right:
            // The ends have keys (Home, End) for a bar that holds the focus; the pointer's
            // way to an end is dragging the thumb all the way.
            if (FocusWindow() == bar) {
                Stroke(action == ScrollAction::Left ? VK_HOME : VK_END);
                return true;
            }
            return DragThumb(bar, look, action == ScrollAction::Left ? look.minimum : look.maximum, error);
        case ScrollAction::Thumb:
            return DragThumb(bar, look, position, error);
    }
    return true;
}

}  // namespace

Gesture PressGesture(HWND button) {
    return {[button](std::string& error) {
        RECT client{};
        GetClientRect(button, &client);
        const POINT centre = OnScreen(button, client.right / 2, client.bottom / 2);
        if (!Reaches(button, centre, error)) {
            return false;
        }
        Click(centre);
        return true;
    }};
}

// The drop button pressed; once the list is open, the button let go (over the field, which
// leaves the list open) and the entry picked with the keys: Home, Down to it, Enter.
Gesture ChooseGesture(HWND comboBox, int entry) {
    auto pressed = std::make_shared<bool>(false);
    GestureStep open = [comboBox, pressed](std::string& error) {
        if (SendMessageA(comboBox, CB_GETDROPPEDSTATE, 0, 0) != FALSE) {
            return true;  // already open: nothing to press
        }
        RECT client{};
        GetClientRect(comboBox, &client);
        const POINT button =
            OnScreen(comboBox, client.right - DropButtonInset - DropButtonWidth / 2, client.bottom / 2);
        if (!Reaches(comboBox, button, error)) {
            return false;
        }
        PointAt(button);
        InjectButton(MouseButton::Left, true);
        *pressed = true;
        return true;
    };
    GestureStep pick = [comboBox, entry, pressed](std::string& error) {
        if (*pressed) {
            InjectButton(MouseButton::Left, false);
        }
        if (SendMessageA(comboBox, CB_GETDROPPEDSTATE, 0, 0) == FALSE || FocusWindow() != comboBox) {
            error = "the list of control " + std::to_string(WindowId(comboBox)) + " did not open";
            return false;
        }
        Stroke(VK_HOME);
        for (int step = 0; step < entry; ++step) {
            Stroke(VK_DOWN);
        }
        Stroke(VK_RETURN);
        return true;
    };
    return {open, pick};
}

Gesture ScrollGesture(HWND scrollBar, ScrollAction action, int position) {
    return {[scrollBar, action, position](std::string& error) { return Scroll(scrollBar, action, position, error); }};
}

bool ScriptPress(int controlId, Gesture& gesture, std::string& error) {
    HWND button = ActiveControl(controlId, "BUTTON", "button", error);
    if (button == nullptr) {
        return false;
    }
    if ((WindowStyle(button) & BS_TYPEMASK) == BS_GROUPBOX) {
        error = "control " + std::to_string(controlId) + " is a group box, which cannot be pressed";
        return false;
    }
    gesture = PressGesture(button);
    return true;
}

bool ScriptChoose(int controlId, int entry, Gesture& gesture, std::string& error) {
    HWND list = ActiveControl(controlId, "COMBOBOX", "drop-down list", error);
    if (list == nullptr) {
        return false;
    }
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    if (entry < 0 || entry >= count) {
        error = "list " + std::to_string(controlId) + " has " + std::to_string(count) + " entries, so no entry " +
                std::to_string(entry);
        return false;
    }
    gesture = ChooseGesture(list, entry);
    return true;
}

bool ScriptScroll(int controlId, ScrollAction action, int position, Gesture& gesture, std::string& error) {
    HWND bar = ActiveControl(controlId, "SCROLLBAR", "scroll bar", error);
    if (bar == nullptr) {
        return false;
    }
    gesture = ScrollGesture(bar, action, position);
    return true;
}

bool ScriptType(const std::string& text, Gesture& gesture, std::string& error) {
    if (FocusWindow() == nullptr) {
        error = "no window has the keyboard focus to type into";
        return false;
    }
    gesture.clear();
    for (unsigned char character : text) {
        gesture.push_back([character](std::string& error) {
            if (FocusWindow() == nullptr) {
                error = "no window has the keyboard focus to type into";
                return false;
            }
            const UINT key = KeyTyping(character);
            InjectKey(key, true, character);
            InjectKey(key, false);
            return true;
        });
    }
    return true;
}

}  // namespace standin
