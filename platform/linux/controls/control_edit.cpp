// EDIT: a single-line text field with a caret, typing through WM_CHAR, Backspace and Delete,
// and ES_PASSWORD masking. The text is the window's own text, so WM_GETTEXT and WM_SETTEXT
// work as for any window.
#include <algorithm>

#include "platform/linux/controls/control_common.h"
#include "platform/linux/controls/control_procedure.h"
#include "platform/linux/window/classic_look.h"

namespace standin {

namespace {

constexpr int TextMargin = 4;  // sunken edge and a little air

// `caret` and `firstVisible` are byte indexes into the window text. A zero `passwordCharacter`
// shows the text as typed.
struct EditState {
    std::size_t caret = 0;
    std::size_t firstVisible = 0;  // first character shown when the text is wider than the field
    char passwordCharacter = 0;
};

std::string Shown(const std::string& text, const EditState& state) {
    // The mask has one character per byte of text, so indexes into the shown string match indexes
    // into the text.
    return state.passwordCharacter != 0 ? std::string(text.size(), state.passwordCharacter) : text;
}

int FieldWidth(HWND edit) {
    RECT client{};
    GetClientRect(edit, &client);
    // The field width is the client width minus the margin on both sides, and never below 1, so
    // the scroll loop always has a positive limit.
    return std::max(1, static_cast<int>(client.right) - 2 * TextMargin);
}

// Scrolls so that the caret stays inside the field.
void KeepCaretVisible(HWND edit, EditState& state) {
    // The caret is clamped to the text, and `firstVisible` is pulled back to the caret when the
    // caret moves left past it. Leading characters are then dropped one by one until the text up
    // to the caret fits in the width minus one pixel, which leaves room for the caret.
    const std::string shown = Shown(WindowText(edit), state);
    state.caret = std::min(state.caret, shown.size());
    state.firstVisible = std::min(state.firstVisible, state.caret);
    const text::TextStyle font = look::DialogFont();
    while (state.firstVisible < state.caret &&
           text::MeasureWidth(std::string_view(shown).substr(state.firstVisible, state.caret - state.firstVisible),
                              font) > FieldWidth(edit) - 1) {
        ++state.firstVisible;
    }
}

void Changed(HWND edit, EditState& state) {
    KeepCaretVisible(edit, state);
    InvalidateWindow(edit, false);
}

LRESULT OnPaint(HWND edit, EditState& state, WPARAM, LPARAM) {
    std::shared_ptr<Surface> pixels = WindowPixels(edit);
    if (pixels != nullptr) {
        const bool enabled = IsWindowEnabled(edit);
        const RECT box = look::SurfaceRect(*pixels);
        look::Fill(*pixels, box, enabled ? look::FieldColour : look::Face);
        look::SunkenEdge(*pixels, box);
        const text::TextStyle font = look::DialogFont();
        const std::string shown = Shown(WindowText(edit), state);
        const std::string_view visible = std::string_view(shown).substr(std::min(state.firstVisible, shown.size()));
        const RECT field{2, 2, box.right - 2, box.bottom - 2};
        // Centres one line of text vertically in the field.
        const int top = (box.bottom - text::LineHeight(font)) / 2;
        text::DrawTextLine(*pixels, field, TextMargin, top, visible, enabled ? look::TextColour : look::GrayTextColour,
                           font);
        // The one-pixel caret is drawn only while the edit has the focus, and only when it lies at
        // or after the first visible character.
        if (FocusWindow() == edit && state.caret >= state.firstVisible) {
            const int x = TextMargin + text::MeasureWidth(visible.substr(0, state.caret - state.firstVisible), font);
            look::Fill(*pixels, RECT{x, top, x + 1, top + text::LineHeight(font)}, look::TextColour);
        }
    }
    ValidateWindow(edit);
    return 0;
}

// Backspace removes the byte before the caret: "abc" with the caret at 1 becomes "bc" with the
// caret at 0. Bytes 0x20 to 0xFF except 0x7F are inserted at the caret. Anything else returns
// before the text is touched.
LRESULT OnCharacter(HWND edit, EditState& state, WPARAM character, LPARAM) {
    std::string text = WindowText(edit);
    state.caret = std::min(state.caret, text.size());
    if (character == VK_BACK) {
        if (state.caret > 0) {
            text.erase(state.caret - 1, 1);
            --state.caret;
        }
    } else if (character >= 0x20 && character <= 0xFF && character != 0x7F) {
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(state.caret), static_cast<char>(character));
        ++state.caret;
    } else {
        return 0;
    }
    SetWindowTextDirect(edit, text);
    Changed(edit, state);
    return 0;
}

LRESULT OnKeyDown(HWND edit, EditState& state, WPARAM key, LPARAM) {
    std::string text = WindowText(edit);
    // Unlisted keys return without repainting. Delete removes the byte at the caret and leaves the
    // caret where it is.
    switch (key) {
        case VK_LEFT:
            state.caret = state.caret > 0 ? state.caret - 1 : 0;
            break;
        case VK_RIGHT:
            state.caret = std::min(state.caret + 1, text.size());
            break;
        case VK_HOME:
            state.caret = 0;
            break;
        case VK_END:
            state.caret = text.size();
            break;
        case VK_DELETE:
            if (state.caret < text.size()) {
                text.erase(state.caret, 1);
                SetWindowTextDirect(edit, text);
            }
            break;
        default:
            return 0;
    }
    Changed(edit, state);
    return 0;
}

LRESULT OnSetText(HWND edit, EditState& state, WPARAM wParam, LPARAM lParam) {
    // Default handling stores the new text. The caret then goes to its end, and scrolling restarts
    // from the first character so KeepCaretVisible can scroll forward to it.
    LRESULT result = DefWindowProcA(edit, WM_SETTEXT, wParam, lParam);
    state.caret = WindowText(edit).size();
    state.firstVisible = 0;
    Changed(edit, state);
    return result;
}

LRESULT OnButtonDown(HWND edit, EditState& state, WPARAM, LPARAM lParam) {
    SetFocusWindow(edit);
    const std::string shown = Shown(WindowText(edit), state);
    const int x = PointerPoint(lParam).x - TextMargin;
    const text::TextStyle font = look::DialogFont();
    std::size_t caret = state.firstVisible;
    const std::string_view visible = std::string_view(shown).substr(std::min(state.firstVisible, shown.size()));
    // Walks the visible characters and puts the caret before the first one whose middle lies right
    // of the pointer. With two 6-pixel characters and the pointer 8 pixels past the margin, the
    // first middle (3) is passed but the second (9) is not, so the caret lands after one
    // character.
    for (std::size_t count = 1; count <= visible.size(); ++count) {
        // The caret goes before the character whose middle lies right of the pointer.
        int before = text::MeasureWidth(visible.substr(0, count - 1), font);
        int after = text::MeasureWidth(visible.substr(0, count), font);
        if (x < (before + after) / 2) {
            break;
        }
        caret = state.firstVisible + count;
    }
    state.caret = caret;
    Changed(edit, state);
    return 0;
}

LRESULT OnFocusChange(HWND edit, EditState&, WPARAM, LPARAM) {
    InvalidateWindow(edit, false);
    ControlFocusChanged(edit);
    return 0;
}

LRESULT OnSetPasswordCharacter(HWND edit, EditState& state, WPARAM character, LPARAM) {
    // A character of 0 turns masking off, since Shown then returns the text itself.
    state.passwordCharacter = static_cast<char>(character);
    Changed(edit, state);
    return 0;
}

LRESULT OnCreate(HWND edit, EditState& state, WPARAM, LPARAM) {
    // ES_PASSWORD starts masking with '*'. The caret starts at the end of the text given at
    // creation.
    if ((WindowStyle(edit) & ES_PASSWORD) != 0) {
        state.passwordCharacter = '*';
    }
    state.caret = WindowText(edit).size();
    KeepCaretVisible(edit, state);
    return 0;
}

LRESULT OnGetDialogCode(HWND, EditState&, WPARAM, LPARAM) {
    return DLGC_WANTCHARS | DLGC_WANTARROWS;
}

LRESULT OnGetPasswordCharacter(HWND, EditState& state, WPARAM, LPARAM) {
    // Passing through unsigned char keeps characters above 0x7F from coming back as negative
    // results.
    return static_cast<unsigned char>(state.passwordCharacter);
}

// Focus gain and loss share one handler, which repaints so the caret shows or hides.
constexpr ControlMessage<EditState> EditMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_ERASEBKGND, PaintCoversBackground<EditState>},
    {WM_PAINT, OnPaint},
    {WM_CHAR, OnCharacter},
    {WM_KEYDOWN, OnKeyDown},
    {WM_SETTEXT, OnSetText},
    {WM_LBUTTONDOWN, OnButtonDown},
    {WM_SETFOCUS, OnFocusChange},
    {WM_KILLFOCUS, OnFocusChange},
    {WM_GETDLGCODE, OnGetDialogCode},
    {EM_SETPASSWORDCHAR, OnSetPasswordCharacter},
    {EM_GETPASSWORDCHAR, OnGetPasswordCharacter},
};

}  // namespace

void RegisterEditClass() {
    // The text needs no state of its own, because it stays the window's text.
    RegisterSystemClass("EDIT", ControlProcedure<EditState, EditMessages>, 0, nullptr);
}

}  // namespace standin
