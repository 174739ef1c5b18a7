// Making dialogs: the one window-creation path of dialogs and message boxes, where a dialog
// goes on the screen, and a template's controls; DialogBoxParamA on top of them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/linux/controls/controls.h"
#include "platform/linux/dialogs/dialog_internals.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/system/modules.h"
#include "platform/linux/window/window_internals.h"

namespace standin {

namespace {

// Returns null for an item whose class has no name. An ordinal caption becomes empty text.
HWND CreateControl(const DialogItemTemplate& item, HWND dialog, HINSTANCE instance) {
    std::string className = ItemClassName(item.windowClass);
    if (className.empty()) {
        return nullptr;
    }
    std::string text = item.text.isOrdinal ? std::string() : item.text.text;
    // WS_CHILD is forced on and WS_POPUP cleared, so every item becomes a child inside the
    // dialog's client area, whatever the template says.
    DWORD style = (item.style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP);
    // Position and size are converted from dialog units. The item id travels as the HMENU, and the
    // creation data pointer is passed only when the item has any.
    HWND control =
        CreateWindowExA(item.exStyle, className.c_str(), text.c_str(), style, DialogUnitsToPixelsX(item.x),
                        DialogUnitsToPixelsY(item.y), DialogUnitsToPixelsX(item.cx), DialogUnitsToPixelsY(item.cy),
                        dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                        item.creationData.empty() ? nullptr : const_cast<std::uint8_t*>(item.creationData.data()));
    if (control != nullptr && (style & WS_DISABLED) != 0) {
        EnableWindowDirect(control, false);  // a control may start disabled
    }
    // Only a STATIC of type SS_BITMAP with an ordinal caption loads its picture. If the load
    // fails, the control is kept with no picture. STM_SETIMAGE also resizes it to the bitmap.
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

// Group boxes are made first so that they lie beneath the controls they frame: the screen is
// composed from opaque window pixels, later siblings on top. The tab order stays the
// template's. Nothing when a control cannot be made; the dialog is gone then.
std::optional<std::vector<HWND>> CreateTemplateControls(const DialogTemplate& dialogTemplate, HWND dialog,
                                                        HINSTANCE instance) {
    // Handles are stored by template index, not by creation order. For items [edit, group box,
    // button], creation goes group box, edit, button, yet the result stays [edit, group box,
    // button].
    std::vector<HWND> made(dialogTemplate.items.size(), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < dialogTemplate.items.size(); ++i) {
            const DialogItemTemplate& item = dialogTemplate.items[i];
            // Pass 0 makes only group boxes, and pass 1 makes everything else.
            if (IsGroupBox(item) != (pass == 0)) {
                continue;
            }
            made[i] = CreateControl(item, dialog, instance);
            // The dialog is checked as well as the control, because it may have been destroyed
            // while the control was being created.
            if (made[i] == nullptr || !IsWindow(dialog)) {
                std::fprintf(stderr, "glimmerkins: dialog control %d of class '%s' cannot be made\n", item.id,
                             ItemClassName(item.windowClass).c_str());
                if (IsWindow(dialog)) {
                    DestroyWindow(dialog);
                }
                // The record is dropped even when the window is already gone, so no entry is left
                // for a dead dialog.
                Dialogs().Remove(dialog);
                return std::nullopt;
            }
        }
    }
    return made;
}

// Every window of a dialog keeps pixels of its own, so a template's sizes decide memory: a
// template whose windows together would need more than this (64 MiB of pixels, some two
// hundred times a real dialog) is refused, not allocated.
constexpr std::uint64_t DialogPixelBudget = 4096u * 4096u;

// Negative converted sizes count as 0. The 64-bit product cannot overflow for any pair of ints.
std::uint64_t Pixels(short cx, short cy) {
    return static_cast<std::uint64_t>(std::max(DialogUnitsToPixelsX(cx), 0)) *
           static_cast<std::uint64_t>(std::max(DialogUnitsToPixelsY(cy), 0));
}

// Adds the dialog's client area to every item's area; the frame insets are not counted. The budget
// is 4096×4096 = 16,777,216 pixels.
bool WithinPixelBudget(const DialogTemplate& dialogTemplate) {
    std::uint64_t total = Pixels(dialogTemplate.cx, dialogTemplate.cy);
    for (const DialogItemTemplate& item : dialogTemplate.items) {
        total += Pixels(item.cx, item.cy);
    }
    return total <= DialogPixelBudget;
}

}  // namespace

// DS_CENTER wins over DS_ABSALIGN. Without an owner, the template position is taken as a screen
// position; otherwise it counts from the owner's client origin.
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
    // The upper limit applies before the lower one, so the top-left corner wins. On a 1024-wide
    // screen, a 300-wide dialog at x 900 moves to 724, and a 1200-wide one moves to 0.
    at.y = std::max(0, std::min<LONG>(at.y, screenHeight - height));
    return at;
}

HWND CreateDialogWindow(const DialogWindowRequest& request, HWND owner, DLGPROC procedure) {
    // A child owner is replaced by its top-level window, so the dialog is placed and layered
    // against that window.
    owner = TopLevelOf(owner);
    DWORD exStyle = request.exStyle;
    if ((request.style & DS_MODALFRAME) != 0) {
        exStyle |= WS_EX_DLGMODALFRAME;
    }
    if (owner != nullptr && (WindowExStyle(owner) & WS_EX_TOPMOST) != 0) {
        exStyle |= WS_EX_TOPMOST;  // an owned window stays above its owner
    }
    // The frame insets are added so that the client area, not the outer window, gets the requested
    // size. With insets 3, 3, 25 and 3, a 200×100 client becomes a 206×128 window.
    RECT insets{};
    ClientInsets(request.style, exStyle, insets);
    const int width = request.clientWidth + insets.left + insets.right;
    const int height = request.clientHeight + insets.top + insets.bottom;
    const POINT at = DialogPosition(request.placement, request.templatePosition, width, height, owner);
    HWND dialog = CreateWindowExA(exStyle, request.className.c_str(), request.title.c_str(), request.style, at.x, at.y,
                                  width, height, owner, nullptr, request.instance, nullptr);
    if (dialog == nullptr) {
        return nullptr;
    }
    // The procedure is attached only once the window exists, so a failed creation leaves no
    // record.
    Dialogs().Add(dialog).procedure = procedure;
    return dialog;
}

// Expects a record made by CreateDialogWindow, which is dereferenced unchecked. Controls and
// default buttons are set before WM_INITDIALOG, so the procedure sees a complete dialog.
HWND InitialiseDialog(HWND dialog, const std::vector<HWND>& controls, LPARAM initParam) {
    Dialogs().Find(dialog)->controls = controls;
    TakeTemplateDefaultButtons(dialog);
    HWND first = FirstTabStop(dialog);
    LRESULT setFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!IsWindow(dialog)) {
        Dialogs().Remove(dialog);
        return nullptr;
    }
    // A nonzero WM_INITDIALOG result asks for the focus on the first tab stop. Setting lastFocus
    // means RestoreDialogFocus later returns the focus there.
    if (setFocus != 0 && first != nullptr && IsWindow(first)) {
        SetFocusWindow(first);
        Dialogs().Find(dialog)->lastFocus = first;
    }
    return dialog;
}

HWND CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner, DLGPROC procedure,
                              LPARAM initParam) {
    if (!WithinPixelBudget(dialogTemplate)) {
        std::fprintf(stderr, "glimmerkins: dialog \"%s\" is too large: its windows would need over %llu pixels\n",
                     dialogTemplate.title.c_str(), static_cast<unsigned long long>(DialogPixelBudget));
        return nullptr;
    }
    DialogWindowRequest request;
    // The dialog starts hidden and top-level whatever the template says; RunModalDialog shows it
    // later.
    request.style = dialogTemplate.style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD);
    request.exStyle = dialogTemplate.exStyle;
    // A template that names no class gets the dialog manager's own class.
    request.className =
        dialogTemplate.windowClass.Empty() ? std::string(DialogClassName) : ItemClassName(dialogTemplate.windowClass);
    request.title = dialogTemplate.title;
    request.clientWidth = DialogUnitsToPixelsX(dialogTemplate.cx);
    request.clientHeight = DialogUnitsToPixelsY(dialogTemplate.cy);
    // Placement reads DS_CENTER and DS_ABSALIGN from the same style.
    request.placement = request.style;
    request.templatePosition = POINT{DialogUnitsToPixelsX(dialogTemplate.x), DialogUnitsToPixelsY(dialogTemplate.y)};
    request.instance = instance;
    HWND dialog = CreateDialogWindow(request, owner, procedure);
    if (dialog == nullptr) {
        return nullptr;
    }
    const std::optional<std::vector<HWND>> controls = CreateTemplateControls(dialogTemplate, dialog, instance);
    // On failure, CreateTemplateControls has already destroyed the dialog and removed its record.
    if (!controls) {
        return nullptr;
    }
    return InitialiseDialog(dialog, *controls, initParam);
}

}  // namespace standin

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam) {
    // A null instance means the main module's resources.
    HMODULE module = instance != nullptr ? instance : standin::MainModule();
    WORD id = 0;
    // Accepts an integer resource or a "#123" string, which yields 123. strtoul's errors are not
    // checked, so "#abc" yields id 0. Plain names give -1.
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
    // Each failure before the loop returns -1. Otherwise the result is RunModalDialog's: the
    // EndDialog value, or 0 if the dialog went without one.
    HWND dialog = standin::CreateDialogFromTemplate(*parsed, module, owner, dialogProc, initParam);
    if (dialog == nullptr) {
        return -1;
    }
    return standin::RunModalDialog(dialog);
}
