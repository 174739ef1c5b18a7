// Keyboard navigation in a dialog: Tab and Shift+Tab through the tab stops, arrows within a
// group, Enter for the default button and Escape for Cancel; and where the focus goes when
// the dialog itself gets it.
#include <algorithm>

#include "platform/linux/controls/controls.h"
#include "platform/linux/dialogs/dialog_internals.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/window/window_internals.h"

namespace standin {

namespace {

HWND DialogOf(HWND control) {
    for (HWND at = control; at != nullptr; at = (WindowStyle(at) & WS_CHILD) != 0 ? GetParent(at) : nullptr) {
        if (Dialogs().Find(at) != nullptr) {
            return at;
        }
    }
    return nullptr;
}

// The control of the dialog that holds `window` (itself or one of its ancestors).
HWND ControlHolding(HWND dialog, HWND window) {
    for (HWND at = window; at != nullptr && at != dialog; at = GetParent(at)) {
        if (GetParent(at) == dialog && (WindowStyle(at) & WS_CHILD) != 0) {
            return at;
        }
    }
    return nullptr;
}

// While the dialog is still hidden (during WM_INITDIALOG) its controls' own style says
// whether they will show.
bool CanTakeFocus(HWND control) {
    HWND parent = GetParent(control);
    bool shown = parent != nullptr && !IsWindowVisible(parent) ? (WindowStyle(control) & WS_VISIBLE) != 0
                                                               : IsWindowVisible(control);
    return shown && IsWindowEnabled(control);
}

// The controls Tab can move the focus to, in tab order.
std::vector<HWND> TabStops(HWND dialog) {
    std::vector<HWND> stops;
    for (HWND control : DialogControls(dialog)) {
        if ((WindowStyle(control) & WS_TABSTOP) != 0 && CanTakeFocus(control)) {
            stops.push_back(control);
        }
    }
    return stops;
}

LRESULT DialogCode(HWND control) {
    return control != nullptr ? SendMessageA(control, WM_GETDLGCODE, 0, 0) : 0;
}

bool AnswersAsPushButton(HWND control) {
    return (DialogCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

bool ShowsDefaultFrame(HWND control) {
    return (DialogCode(control) & DLGC_DEFPUSHBUTTON) != 0;
}

// The control named by the dialog's default id, or null when it has none.
HWND DefaultIdControl(HWND dialog) {
    const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(defaultId) == DC_HASDEFID && LOWORD(defaultId) != 0 ? GetDlgItem(dialog, LOWORD(defaultId)) : nullptr;
}

// The button that wears the default frame now: the default id's control when it does, else
// the first control that does.
HWND ButtonShowingDefault(HWND dialog) {
    HWND named = DefaultIdControl(dialog);
    if (ShowsDefaultFrame(named)) {
        return named;
    }
    for (HWND control : DialogControls(dialog)) {
        if (ShowsDefaultFrame(control)) {
            return control;
        }
    }
    return nullptr;
}

// The default frame moves to `button`: the one that wore it takes the plain style, and
// `button`, when it is a push button, the default style.
void MoveDefaultFrame(HWND dialog, HWND button) {
    HWND wearer = ButtonShowingDefault(dialog);
    if (wearer == button) {
        return;
    }
    if (wearer != nullptr) {
        SendMessageA(wearer, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    if (AnswersAsPushButton(button)) {
        SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

// The dialog manager's own focus moves (Tab, arrows) carry the default frame along: onto a
// push button that takes the focus, and back to the default id's button when the focus goes
// anywhere else. A plain focus change (a click, SetFocus) leaves the frame where it is.
void FocusControl(HWND dialog, HWND control) {
    MoveDefaultFrame(dialog, AnswersAsPushButton(control) ? control : DefaultIdControl(dialog));
    SetFocusWindow(control);
}

void MoveFocus(HWND dialog, HWND focused, int direction) {
    const std::vector<HWND> stops = TabStops(dialog);
    if (stops.empty()) {
        return;
    }
    HWND current = ControlHolding(dialog, focused);
    auto at = std::find(stops.begin(), stops.end(), current);
    std::ptrdiff_t count = static_cast<std::ptrdiff_t>(stops.size());
    std::ptrdiff_t index = 0;
    if (at == stops.end()) {
        index = direction > 0 ? 0 : count - 1;
    } else {
        index = ((at - stops.begin()) + direction + count) % count;
    }
    FocusControl(dialog, stops[static_cast<std::size_t>(index)]);
}

// Arrows that the focused control does not want move the focus within its group: from a
// WS_GROUP control up to the next one.
void MoveFocusInGroup(HWND dialog, HWND focused, int direction) {
    std::vector<HWND> controls = DialogControls(dialog);
    HWND current = ControlHolding(dialog, focused);
    auto at = std::find(controls.begin(), controls.end(), current);
    if (at == controls.end()) {
        return;
    }
    std::size_t index = static_cast<std::size_t>(at - controls.begin());
    std::size_t first = index;
    while (first > 0 && (WindowStyle(controls[first]) & WS_GROUP) == 0) {
        --first;
    }
    std::size_t last = index + 1;
    while (last < controls.size() && (WindowStyle(controls[last]) & WS_GROUP) == 0) {
        ++last;
    }
    std::vector<HWND> group;
    for (std::size_t i = first; i < last; ++i) {
        HWND control = controls[i];
        bool isStatic = (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) != 0;
        if (control == current || (!isStatic && CanTakeFocus(control))) {
            group.push_back(control);
        }
    }
    auto self = std::find(group.begin(), group.end(), current);
    if (group.size() < 2 || self == group.end()) {
        return;
    }
    std::ptrdiff_t count = static_cast<std::ptrdiff_t>(group.size());
    std::ptrdiff_t next = ((self - group.begin()) + direction + count) % count;
    FocusControl(dialog, group[static_cast<std::size_t>(next)]);
}

// Enter: a focused button that wears the default frame is pressed; otherwise the dialog's
// default id (IDOK when it has none), whatever kind of control carries it, or none at all.
void PressDefaultButton(HWND dialog, HWND focused, LRESULT code) {
    int id = IDOK;
    HWND button = nullptr;
    if ((code & DLGC_DEFPUSHBUTTON) != 0) {
        button = focused;
        id = WindowId(focused);
    } else {
        LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(defaultId) == DC_HASDEFID) {
            id = LOWORD(defaultId);
        }
        button = GetDlgItem(dialog, id);
    }
    if (button != nullptr && !IsWindowEnabled(button)) {
        return;
    }
    SendCommand(dialog, id, button);
}

}  // namespace

bool IsInside(HWND ancestor, HWND window) {
    for (HWND at = window; at != nullptr; at = (WindowStyle(at) & WS_CHILD) != 0 ? GetParent(at) : nullptr) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

HWND FirstTabStop(HWND dialog) {
    const std::vector<HWND> stops = TabStops(dialog);
    return stops.empty() ? nullptr : stops.front();
}

void SendCommand(HWND dialog, int id, HWND control) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

bool HandleDialogKey(HWND dialog, const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_CHAR) {
        return false;
    }
    if (msg.hwnd == nullptr || !IsInside(dialog, msg.hwnd)) {
        return false;
    }
    if (msg.wParam == VK_SHIFT && msg.message != WM_CHAR) {
        Dialogs().shiftDown = msg.message == WM_KEYDOWN;
        return false;
    }
    LRESULT code = 0;
    if (msg.hwnd != dialog) {
        code = SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    }
    if ((code & DLGC_WANTALLKEYS) != 0) {
        return false;
    }
    if (msg.message == WM_CHAR) {
        // The characters of keys used up here never reach a control.
        return (msg.wParam == '\t' && (code & DLGC_WANTTAB) == 0) || msg.wParam == '\r' || msg.wParam == 0x1B;
    }
    if (msg.message == WM_KEYUP) {
        return false;
    }
    switch (msg.wParam) {
        case VK_TAB:
            if ((code & DLGC_WANTTAB) != 0) {
                return false;
            }
            MoveFocus(dialog, msg.hwnd, Dialogs().shiftDown ? -1 : 1);
            return true;
        case VK_RETURN:
            PressDefaultButton(dialog, msg.hwnd, code);
            return true;
        case VK_ESCAPE:
            SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if ((code & DLGC_WANTARROWS) != 0) {
                return false;
            }
            MoveFocusInGroup(dialog, msg.hwnd, (msg.wParam == VK_LEFT || msg.wParam == VK_UP) ? -1 : 1);
            return true;
        default:
            return false;
    }
}

LRESULT DefaultButtonId(HWND dialog) {
    DialogRecord* record = Dialogs().Find(dialog);
    return record != nullptr && record->defaultId != 0 ? MAKELONG(record->defaultId, DC_HASDEFID) : 0;
}

// A new default id moves the default frame to its button, or off every button when no
// control carries the id; a control that is no push button takes the id and leaves the
// frame where it is.
void SetDefaultButtonId(HWND dialog, WORD id) {
    DialogRecord* record = Dialogs().Find(dialog);
    if (record == nullptr) {
        return;
    }
    HWND control = id != 0 ? GetDlgItem(dialog, id) : nullptr;
    if (control == nullptr || AnswersAsPushButton(control)) {
        MoveDefaultFrame(dialog, control);
    }
    record->defaultId = id;
}

void TakeTemplateDefaultButtons(HWND dialog) {
    for (HWND control : DialogControls(dialog)) {
        if (ShowsDefaultFrame(control)) {
            SetDefaultButtonId(dialog, static_cast<WORD>(WindowId(control)));
        }
    }
}

void RestoreDialogFocus(HWND dialog) {
    DialogRecord* record = Dialogs().Find(dialog);
    HWND target = nullptr;
    if (record != nullptr && record->lastFocus != nullptr && IsWindow(record->lastFocus) &&
        IsInside(dialog, record->lastFocus) && CanTakeFocus(record->lastFocus)) {
        target = record->lastFocus;
    } else {
        target = FirstTabStop(dialog);
    }
    if (target != nullptr) {
        SetFocusWindow(target);
    }
}

void RememberDialogFocus(HWND dialog) {
    HWND focused = FocusWindow();
    DialogRecord* record = Dialogs().Find(dialog);
    if (record != nullptr && focused != nullptr && focused != dialog && IsInside(dialog, focused)) {
        record->lastFocus = focused;
    }
}

void NoteControlFocus(HWND control) {
    HWND dialog = DialogOf(control);
    if (dialog == nullptr) {
        return;
    }
    HWND focused = FocusWindow();
    if (focused != nullptr && focused != dialog && IsInside(dialog, focused)) {
        Dialogs().Find(dialog)->lastFocus = focused;
    }
}

}  // namespace standin
