#include "platform/linux/dialogs/dialog_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/system/modules.h"
#include "platform/linux/window/classic_look.h"
#include "platform/linux/controls/controls.h"
#include "platform/linux/window/window_internals.h"

namespace standin {

namespace {

struct DialogRecord {
    DLGPROC procedure = nullptr;
    std::vector<HWND> controls;  // tab order
    HWND lastFocus = nullptr;
    bool hasDefaultId = false;
    WORD defaultId = 0;
    bool ended = false;
    INT_PTR result = 0;
};

// The dialogs of this thread and the stack of modal loops running on it.
class DialogTable {
public:
    DialogRecord* Find(HWND dialog) {
        auto found = records_.find(dialog);
        return found != records_.end() ? found->second.get() : nullptr;
    }
    DialogRecord& Add(HWND dialog) {
        auto& slot = records_[dialog];
        slot = std::make_unique<DialogRecord>();
        return *slot;
    }
    void Remove(HWND dialog) { records_.erase(dialog); }

    std::vector<HWND> modalStack;
    bool shiftDown = false;  // as seen by the modal loops, for Shift+Tab

private:
    std::map<HWND, std::unique_ptr<DialogRecord>> records_;
};

DialogTable& Dialogs() {
    static DialogTable table;
    return table;
}

bool IsInside(HWND ancestor, HWND window) {
    for (HWND at = window; at != nullptr; at = (WindowStyle(at) & WS_CHILD) != 0 ? GetParent(at) : nullptr) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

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

HWND FirstTabStop(HWND dialog) {
    const std::vector<HWND> stops = TabStops(dialog);
    return stops.empty() ? nullptr : stops.front();
}

void SendCommand(HWND dialog, int id, HWND control) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// The default frame may have moved: every push button of the dialog draws itself again.
void RepaintPushButtons(HWND dialog) {
    for (HWND control : DialogControls(dialog)) {
        if (IsPushButton(control)) {
            InvalidateWindow(control, false);
        }
    }
}

// ---- keyboard navigation -------------------------------------------------------------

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
    SetFocusWindow(stops[static_cast<std::size_t>(index)]);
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
    SetFocusWindow(group[static_cast<std::size_t>(next)]);
}

void PressDefaultButton(HWND dialog, HWND focused, LRESULT code) {
    int id = IDOK;
    HWND button = nullptr;
    if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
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

HWND TopLevelOf(HWND window) {
    HWND at = window;
    while (at != nullptr && (WindowStyle(at) & WS_CHILD) != 0 && GetParent(at) != nullptr) {
        at = GetParent(at);
    }
    return at;
}

// What the platform's dialog message check does with keys for the dialog's controls: Tab
// and Shift+Tab, Enter, Escape and arrows. True when the key was used up here.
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

namespace {

// ---- the dialog window class -----------------------------------------------------------

LRESULT OnEraseBackground(HWND dialog) {
    if (std::shared_ptr<Surface> pixels = WindowPixels(dialog)) {
        look::Fill(*pixels, look::SurfaceRect(*pixels), look::Face);
    }
    return 1;
}

LRESULT OnPaint(HWND dialog) {
    OnEraseBackground(dialog);
    ValidateWindow(dialog);
    return 0;
}

LRESULT OnGetDefaultId(HWND dialog) {
    DialogRecord* record = Dialogs().Find(dialog);
    if (record != nullptr && record->hasDefaultId) {
        return MAKELONG(record->defaultId, DC_HASDEFID);
    }
    for (HWND control : DialogControls(dialog)) {
        if (IsClass(control, "BUTTON") && (WindowStyle(control) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            return MAKELONG(WindowId(control), DC_HASDEFID);
        }
    }
    return 0;
}

LRESULT OnSetDefaultId(HWND dialog, WPARAM id) {
    if (DialogRecord* record = Dialogs().Find(dialog)) {
        record->hasDefaultId = true;
        record->defaultId = static_cast<WORD>(id);
        RepaintPushButtons(dialog);
    }
    return TRUE;
}

// Closing a dialog (Alt+F4, a close request) is the same as its Cancel.
LRESULT OnClose(HWND dialog) {
    SendCommand(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
    return 0;
}

// The focus given to the dialog itself goes on to the control that last had it.
LRESULT OnSetFocus(HWND dialog) {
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
    return 0;
}

LRESULT OnActivate(HWND dialog, WPARAM state) {
    if (LOWORD(state) == 0) {
        HWND focused = FocusWindow();
        DialogRecord* record = Dialogs().Find(dialog);
        if (record != nullptr && focused != nullptr && focused != dialog && IsInside(dialog, focused)) {
            record->lastFocus = focused;
        }
    }
    return 0;
}

LRESULT DispatchDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return OnEraseBackground(dialog);
        case WM_PAINT:
            return OnPaint(dialog);
        case DM_GETDEFID:
            return OnGetDefaultId(dialog);
        case DM_SETDEFID:
            return OnSetDefaultId(dialog, wParam);
        case WM_CLOSE:
            return OnClose(dialog);
        case WM_SETFOCUS:
            return OnSetFocus(dialog);
        case WM_ACTIVATE:
            return OnActivate(dialog, wParam);
        default:
            return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

// The dialog procedure sees every message first; what it leaves (returns 0 for) gets the
// dialog manager's own handling.
LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord* record = Dialogs().Find(dialog);
    if (record != nullptr && record->procedure != nullptr) {
        INT_PTR handled = record->procedure(dialog, message, wParam, lParam);
        if (handled != 0 || message == WM_INITDIALOG) {
            return handled;
        }
    }
    return DispatchDialogMessage(dialog, message, wParam, lParam);
}

// ---- creation ----------------------------------------------------------------------------

HWND CreateControl(const DialogItemTemplate& item, HWND dialog, HINSTANCE instance) {
    std::string className = ItemClassName(item.windowClass);
    if (className.empty()) {
        return nullptr;
    }
    std::string text = item.text.isOrdinal ? std::string() : item.text.text;
    DWORD style = (item.style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP);
    HWND control =
        CreateWindowExA(item.exStyle, className.c_str(), text.c_str(), style, DialogUnitsToPixelsX(item.x),
                        DialogUnitsToPixelsY(item.y), DialogUnitsToPixelsX(item.cx), DialogUnitsToPixelsY(item.cy),
                        dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                        item.creationData.empty() ? nullptr : const_cast<std::uint8_t*>(item.creationData.data()));
    if (control != nullptr && (style & WS_DISABLED) != 0) {
        EnableWindowDirect(control, false);  // a control may start disabled
    }
    if (control != nullptr && item.text.isOrdinal && IsClass(control, "STATIC") && (style & SS_TYPEMASK) == SS_BITMAP) {
        // A picture control names its picture by number in the dialog's module.
        HANDLE picture =
            LoadImageA(instance, MAKEINTRESOURCEA(item.text.ordinal), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        if (picture != nullptr) {
            SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        }
    }
    return control;
}

bool IsGroupBox(const DialogItemTemplate& item) {
    return ItemClassName(item.windowClass) == "BUTTON" && (item.style & BS_TYPEMASK) == BS_GROUPBOX;
}

}  // namespace

void RegisterDialogClasses() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    RegisterSystemClass(DialogClassName, DialogWindowProc, 0, CreateSolidBrushXrgb(look::Face));
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterScrollBarClass();
    RegisterComboBoxClasses();
}

POINT DialogPosition(DWORD style, POINT templatePosition, int width, int height, HWND owner) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    POINT at{0, 0};
    if ((style & DS_CENTER) != 0) {
        at = POINT{(screenWidth - width) / 2, (screenHeight - height) / 2};
    } else if ((style & DS_ABSALIGN) != 0 || owner == nullptr) {
        at = templatePosition;
    } else {
        POINT origin = ClientOriginOnScreen(owner);
        at = POINT{origin.x + templatePosition.x, origin.y + templatePosition.y};
    }
    // Keep the whole dialog on the screen, its top-left corner first.
    at.x = std::max(0, std::min<LONG>(at.x, screenWidth - width));
    at.y = std::max(0, std::min<LONG>(at.y, screenHeight - height));
    return at;
}

HWND CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner, DLGPROC procedure,
                              LPARAM initParam) {
    RegisterDialogClasses();
    owner = TopLevelOf(owner);
    DWORD style = dialogTemplate.style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD);
    DWORD exStyle = dialogTemplate.exStyle;
    if ((style & DS_MODALFRAME) != 0) {
        exStyle |= WS_EX_DLGMODALFRAME;
    }
    if (owner != nullptr && (WindowExStyle(owner) & WS_EX_TOPMOST) != 0) {
        exStyle |= WS_EX_TOPMOST;  // an owned window stays above its owner
    }
    RECT insets{};
    ClientInsets(style, exStyle, insets);
    const int width = DialogUnitsToPixelsX(dialogTemplate.cx) + insets.left + insets.right;
    const int height = DialogUnitsToPixelsY(dialogTemplate.cy) + insets.top + insets.bottom;
    POINT at =
        DialogPosition(style, POINT{DialogUnitsToPixelsX(dialogTemplate.x), DialogUnitsToPixelsY(dialogTemplate.y)},
                       width, height, owner);
    std::string className =
        dialogTemplate.windowClass.Empty() ? std::string(DialogClassName) : ItemClassName(dialogTemplate.windowClass);
    HWND dialog = CreateWindowExA(exStyle, className.c_str(), dialogTemplate.title.c_str(), style, at.x, at.y, width,
                                  height, owner, nullptr, instance, nullptr);
    if (dialog == nullptr) {
        return nullptr;
    }
    DialogRecord& record = Dialogs().Add(dialog);
    record.procedure = procedure;

    // Group boxes are made first so that they lie beneath the controls they frame: the
    // screen is composed from opaque window pixels, later siblings on top. The tab order
    // stays the template's.
    std::vector<HWND> made(dialogTemplate.items.size(), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < dialogTemplate.items.size(); ++i) {
            const DialogItemTemplate& item = dialogTemplate.items[i];
            if (IsGroupBox(item) != (pass == 0)) {
                continue;
            }
            made[i] = CreateControl(item, dialog, instance);
            if (made[i] == nullptr || !IsWindow(dialog)) {
                std::fprintf(stderr, "glimmerkins: dialog control %d of class '%s' cannot be made\n", item.id,
                             ItemClassName(item.windowClass).c_str());
                if (IsWindow(dialog)) {
                    DestroyWindow(dialog);
                }
                Dialogs().Remove(dialog);
                return nullptr;
            }
        }
    }
    Dialogs().Find(dialog)->controls = made;

    HWND first = FirstTabStop(dialog);
    LRESULT setFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!IsWindow(dialog)) {
        Dialogs().Remove(dialog);
        return nullptr;
    }
    if (setFocus != 0 && first != nullptr && IsWindow(first)) {
        SetFocusWindow(first);
        Dialogs().Find(dialog)->lastFocus = first;
    }
    return dialog;
}

void AdoptDialogWindow(HWND dialog, DLGPROC procedure, const std::vector<HWND>& controls) {
    RegisterDialogClasses();
    DialogRecord& record = Dialogs().Add(dialog);
    record.procedure = procedure;
    record.controls = controls;
}

INT_PTR RunModalDialog(HWND dialog) {
    DialogRecord* record = Dialogs().Find(dialog);
    if (record == nullptr) {
        return -1;
    }
    HWND owner = WindowOwner(dialog);
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (!record->ended && IsWindow(dialog)) {
        if (disableOwner) {
            EnableWindowDirect(owner, false);
        }
        Dialogs().modalStack.push_back(dialog);
        // A modal dialog is shown whether or not its template asks for WS_VISIBLE.
        ShowWindow(dialog, SW_SHOW);
        HWND focused = FocusWindow();
        if (IsWindow(dialog) && (focused == nullptr || !IsInside(dialog, focused))) {
            SetFocusWindow(dialog);
        }
        MSG msg{};
        while (!record->ended && IsWindow(dialog)) {
            BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            if (got == 0) {
                // A quit request ends the dialog and is left for the outer loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (got == -1) {
                break;
            }
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        auto& stack = Dialogs().modalStack;
        stack.erase(std::remove(stack.begin(), stack.end(), dialog), stack.end());
    }
    const INT_PTR result = record->ended ? record->result : 0;
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_HIDE);
    }
    if (disableOwner && IsWindow(owner)) {
        EnableWindowDirect(owner, true);
    }
    if (owner != nullptr && IsWindow(owner) && (ActiveWindow() == dialog || ActiveWindow() == nullptr)) {
        ActivateWindow(owner);
    }
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    Dialogs().Remove(dialog);
    return result;
}

HWND ActiveModalDialog() {
    auto& stack = Dialogs().modalStack;
    return stack.empty() ? nullptr : stack.back();
}

std::vector<HWND> DialogControls(HWND dialog) {
    std::vector<HWND> controls;
    if (DialogRecord* record = Dialogs().Find(dialog)) {
        for (HWND control : record->controls) {
            if (IsWindow(control)) {
                controls.push_back(control);
            }
        }
    }
    return controls;
}

bool IsDefaultButtonNow(HWND button) {
    HWND dialog = GetParent(button);
    HWND focused = FocusWindow();
    if (focused != nullptr && GetParent(focused) == dialog && IsPushButton(focused)) {
        return focused == button;
    }
    LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(defaultId) == DC_HASDEFID && LOWORD(defaultId) == static_cast<WORD>(WindowId(button));
}

void ControlFocusChanged(HWND control) {
    HWND dialog = DialogOf(control);
    if (dialog == nullptr) {
        return;
    }
    HWND focused = FocusWindow();
    if (focused != nullptr && focused != dialog && IsInside(dialog, focused)) {
        Dialogs().Find(dialog)->lastFocus = focused;
    }
    RepaintPushButtons(dialog);
}

}  // namespace standin

using standin::Dialogs;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam) {
    standin::RegisterDialogClasses();
    HMODULE module = instance != nullptr ? instance : standin::MainModule();
    WORD id = 0;
    if (IS_INTRESOURCE(templateName)) {
        id = LOWORD(reinterpret_cast<ULONG_PTR>(templateName));
    } else if (templateName != nullptr && templateName[0] == '#') {
        id = static_cast<WORD>(std::strtoul(templateName + 1, nullptr, 10));
    } else {
        return -1;  // dialogs are found by number only
    }
    std::span<const std::uint8_t> bytes = standin::FindResourceBytes(module, standin::ResourceTypeDialog, id);
    if (bytes.empty()) {
        std::fprintf(stderr, "glimmerkins: dialog %u is not among the module's resources\n", id);
        return -1;
    }
    std::string error;
    std::optional<standin::DialogTemplate> parsed = standin::ParseDialogTemplate(bytes, error);
    if (!parsed) {
        std::fprintf(stderr, "glimmerkins: dialog %u: %s\n", id, error.c_str());
        return -1;
    }
    HWND dialog = standin::CreateDialogFromTemplate(*parsed, module, owner, dialogProc, initParam);
    if (dialog == nullptr) {
        return -1;
    }
    return standin::RunModalDialog(dialog);
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    auto* record = Dialogs().Find(dialog);
    if (record == nullptr) {
        return FALSE;
    }
    record->ended = true;
    record->result = result;
    // The loop looks at the flag after each message; this one makes sure it gets one.
    PostMessageA(dialog, WM_NULL, 0, 0);
    return TRUE;
}

// Only the keys are the dialog manager's business here; everything else is left for the
// caller to translate and dispatch.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (msg == nullptr || !IsWindow(dialog)) {
        return FALSE;
    }
    return standin::HandleDialogKey(dialog, *msg) ? TRUE : FALSE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    if (!IsWindow(dialog)) {
        return nullptr;
    }
    for (HWND child : standin::ChildWindows(dialog)) {
        if (static_cast<WORD>(standin::WindowId(child)) == static_cast<WORD>(id)) {
            return child;
        }
    }
    return nullptr;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SendMessageA(control, message, wParam, lParam) : 0;
}
