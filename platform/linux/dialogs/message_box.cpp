// MessageBoxA: a small modal dialog made by hand: the caption, the text wrapped to a
// comfortable width, and an OK button (IDOK), centred on the screen.
#include <algorithm>

#include "platform/linux/dialogs/dialog_internals.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/window/classic_look.h"

namespace {

constexpr int Margin = 12;
constexpr int TextTop = 14;
constexpr int ButtonGap = 16;
constexpr int ButtonWidth = 75;  // 50 x 14 dialog units
constexpr int ButtonHeight = 23;
constexpr int BottomMargin = 10;

// Escape or closing the box counts as OK, the only button there is.
INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(box, IDOK);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    (void)type;  // only MB_OK is asked for
    using namespace standin;
    const std::string body = text != nullptr ? text : "";
    const std::string title = caption != nullptr ? caption : "Error";
    const text::TextStyle font = look::DialogFont();
    const int lineHeight = text::LineHeight(font);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int wrapWidth = std::clamp(screenWidth * 5 / 8 - 2 * Margin, 120, 480);

    const std::vector<std::string> lines = look::WrapText(body, wrapWidth, font);
    int textWidth = 0;
    for (const std::string& line : lines) {
        textWidth = std::max(textWidth, text::MeasureWidth(line, font));
    }
    const int textHeight = static_cast<int>(lines.size()) * lineHeight;
    const int captionWidth = text::MeasureWidth(title, look::DialogFont(true)) + 2 * Margin;

    DialogWindowRequest request;
    request.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    request.className = DialogClassName;
    request.title = title;
    request.clientWidth = std::max({textWidth + 2 * Margin, ButtonWidth + 2 * Margin, captionWidth, 160});
    request.clientHeight = TextTop + textHeight + ButtonGap + ButtonHeight + BottomMargin;
    request.placement = DS_CENTER;
    HWND box = CreateDialogWindow(request, owner, MessageBoxProc);
    if (box == nullptr) {
        return 0;
    }
    HWND label = CreateWindowExA(0, "STATIC", body.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, Margin, TextTop,
                                 textWidth + 1, textHeight, box, reinterpret_cast<HMENU>(0xFFFF), nullptr, nullptr);
    HWND button = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                  (request.clientWidth - ButtonWidth) / 2, TextTop + textHeight + ButtonGap,
                                  ButtonWidth, ButtonHeight, box, reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    if (label == nullptr || button == nullptr) {
        DestroyWindow(box);
        Dialogs().Remove(box);
        return 0;
    }
    // The OK button is the only tab stop: it gets the focus.
    if (InitialiseDialog(box, {label, button}, 0) == nullptr) {
        return 0;
    }
    return static_cast<int>(RunModalDialog(box));
}
