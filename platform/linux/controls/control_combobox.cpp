// COMBOBOX (the drop-down list kind): the closed field, its keys and its entries. The list it
// opens is its own window class (control_combo_list.cpp).
#include "platform/linux/controls/control_combobox.h"

#include <algorithm>
#include <cstring>

#include "platform/linux/controls/control_common.h"
#include "platform/linux/controls/control_procedure.h"
#include "platform/linux/controls/controls.h"
#include "platform/linux/window/classic_look.h"

namespace standin {

namespace {

// The button's width in pixels; PaintField places it flush against the right edge, two pixels
// inside the sunken border.
constexpr int ButtonWidth = 16;  // the drop-down button, as wide as a scroll bar

// Windows-1252 letters folded to lower case, for matching without regard to case.
unsigned char Fold(unsigned char c) {
    // ASCII capitals, and the upper range apart from 0xD7, move up by 0x20: 'A' (0x41) becomes 'a'
    // (0x61). Anything outside the three tested sets comes back unchanged, so digits and
    // punctuation must match exactly.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<unsigned char>(c + 0x20);
    }
    if (c == 0x8A || c == 0x8C || c == 0x8E) {
        return static_cast<unsigned char>(c + 0x10);
    }
    return c == 0x9F ? 0xFF : c;
}

bool StartsWithFolded(const std::string& entry, const char* prefix, std::size_t length) {
    if (entry.size() < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (Fold(static_cast<unsigned char>(entry[i])) != Fold(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// CB_FINDSTRING: the first entry after `start` (from the top for -1, wrapping round to the
// top otherwise) whose text begins with `prefix`.
int FindPrefix(const ComboState& state, WPARAM start, const char* prefix) {
    // A null or empty prefix, or a list with no entries, finds nothing and gives CB_ERR, so an
    // empty prefix never matches every entry.
    if (prefix == nullptr || prefix[0] == '\0' || state.items.empty()) {
        return CB_ERR;
    }
    const std::size_t length = std::strlen(prefix);
    const int count = static_cast<int>(state.items.size());
    // Going through INT_PTR turns a WPARAM that holds -1 back into a negative number, so -1 starts
    // the search at the top.
    const int startIndex = static_cast<int>(static_cast<INT_PTR>(start));
    // The search begins just after `start` and wraps round, so `start` itself is tried last. With
    // 5 entries and start 3, it tries 4, 0, 1, 2, 3. A start of -1 or past the end tries 0 to 4.
    const int first = (startIndex < 0 || startIndex >= count) ? 0 : startIndex + 1;
    for (int i = 0; i < count; ++i) {
        const int index = (first + i) % count;
        if (StartsWithFolded(state.items[static_cast<std::size_t>(index)], prefix, length)) {
            return index;
        }
    }
    return CB_ERR;
}

}  // namespace

// An entry's height is the dialog font's line height, and never less than 13 pixels.
int ItemHeight() {
    return std::max(13, text::LineHeight(look::DialogFont()));
}
// The closed field is eight pixels taller than an entry. With a 15-pixel line, an entry is 15 and
// the field is 23.
int FieldHeight() {
    return ItemHeight() + 8;
}

int VisibleEntries(const ComboState& state) {
    // The list gets the created height minus the field and two more pixels, but always at least
    // one entry's height. With droppedHeight 150 and 15-pixel entries: room is 150 - 23 - 2 = 125,
    // which holds 8 entries, then the result is capped at the number of entries and raised to at
    // least 1.
    const int room = std::max(ItemHeight(), state.droppedHeight - FieldHeight() - 2);
    return std::max(1, std::min(room / ItemHeight(), static_cast<int>(state.items.size())));
}

// Moves `top` by the least amount that brings `hot` into view, then clamps `top` so the list never
// scrolls past its last full page. With 20 entries, 8 visible, top 0 and hot 12, top becomes 12 -
// 8 + 1 = 5 and the list shows 5 to 12.
void KeepHotVisible(ComboState& state) {
    const int visible = VisibleEntries(state);
    const int count = static_cast<int>(state.items.size());
    if (state.hot >= 0) {
        if (state.hot < state.top) {
            state.top = state.hot;
        } else if (state.hot >= state.top + visible) {
            state.top = state.hot - visible + 1;
        }
    }
    state.top = std::clamp(state.top, 0, std::max(0, count - visible));
}

void SelectByUser(HWND combo, ComboState& state, int index) {
    // An index out of range, or the one already selected, changes nothing and sends no
    // CBN_SELCHANGE.
    if (index < 0 || index >= static_cast<int>(state.items.size()) || index == state.selection) {
        return;
    }
    state.selection = index;
    InvalidateWindow(combo, false);
    NotifyParent(combo, CBN_SELCHANGE);
}

namespace {

// Draws the sunken field, the drop-down button and the selected entry. While the list is open, the
// button is flat with its arrow shifted one pixel, and the field shows no focus fill.
void PaintField(HWND combo, const ComboState& state, Surface& pixels) {
    const RECT box = look::SurfaceRect(pixels);
    const bool enabled = IsWindowEnabled(combo);
    look::Fill(pixels, box, enabled ? look::FieldColour : look::Face);
    look::SunkenEdge(pixels, box);
    RECT button{box.right - 2 - ButtonWidth, 2, box.right - 2, box.bottom - 2};
    look::Fill(pixels, button, look::Face);
    if (state.list != nullptr) {
        look::Frame(pixels, button, look::Shadow);
        look::DrawArrow(pixels, RECT{button.left + 1, button.top + 1, button.right + 1, button.bottom + 1},
                        look::Arrow::Down, look::TextColour);
    } else {
        look::RaisedEdge(pixels, button);
        look::DrawArrow(pixels, button, look::Arrow::Down, enabled ? look::TextColour : look::Shadow);
    }
    RECT area{3, 3, button.left - 1, box.bottom - 3};
    // The focus fill and focus rectangle appear only while the combo box has the focus and its
    // list is closed.
    const bool focused = FocusWindow() == combo && state.list == nullptr;
    if (focused) {
        look::Fill(pixels, area, look::SelectionColour);
    }
    // With no selection, or a stale index, the field shows no text.
    if (state.selection >= 0 && state.selection < static_cast<int>(state.items.size())) {
        const std::uint32_t colour =
            !enabled ? look::GrayTextColour : (focused ? look::SelectedTextColour : look::TextColour);
        look::DrawLabel(pixels, RECT{area.left + 2, area.top, area.right - 1, area.bottom},
                        state.items[static_cast<std::size_t>(state.selection)], colour, look::Align::Left);
    }
    if (focused) {
        look::FocusRect(pixels, area);
    }
}

LRESULT OnPaint(HWND combo, ComboState& state, WPARAM, LPARAM) {
    // The field is drawn only when the window has pixels. The window is validated either way, so
    // the paint request does not come again.
    if (std::shared_ptr<Surface> pixels = WindowPixels(combo)) {
        PaintField(combo, state, *pixels);
    }
    ValidateWindow(combo);
    return 0;
}

// The window is the closed field; the created height is how far the open list may reach.
LRESULT OnCreate(HWND combo, ComboState& state, WPARAM, LPARAM) {
    // If WindowRect fails, droppedHeight stays 0 and the window keeps its size. VisibleEntries
    // then falls back to a single entry.
    RECT rect{};
    if (WindowRect(combo, rect)) {
        state.droppedHeight = rect.bottom - rect.top;
        // Only the width survives; the window shrinks to the field's height, and droppedHeight
        // remembers the rest for the list.
        MoveWindowTo(combo, rect.left, rect.top, rect.right - rect.left, FieldHeight());
    }
    return 0;
}

LRESULT OnDestroy(HWND combo, ComboState& state, WPARAM, LPARAM) {
    // Closes an open list without choosing, before the combo box goes away.
    HideComboList(combo, state, false);
    return 0;
}

// A click anywhere on the field takes the focus first, then toggles the list.
LRESULT OnButtonDown(HWND combo, ComboState& state, WPARAM, LPARAM) {
    SetFocusWindow(combo);
    if (state.list != nullptr) {
        HideComboList(combo, state, false);
    } else {
        ShowComboList(combo, state);
    }
    return 0;
}

LRESULT OnKeyDown(HWND combo, ComboState& state, WPARAM key, LPARAM) {
    const int count = static_cast<int>(state.items.size());
    // While the list is open, keys move only the highlighted entry, never the selection. Enter and
    // F4 close it and choose, Escape closes it without choosing, and any other key is ignored.
    if (state.list != nullptr) {
        int hot = state.hot;
        switch (key) {
            case VK_UP:
                hot = std::max(0, hot - 1);
                break;
            case VK_DOWN:
                hot = std::min(count - 1, hot + 1);
                break;
            case VK_HOME:
                hot = 0;
                break;
            case VK_END:
                hot = count - 1;
                break;
            case VK_PRIOR:
                hot = std::max(0, hot - VisibleEntries(state));
                break;
            case VK_NEXT:
                hot = std::min(count - 1, hot + VisibleEntries(state));
                break;
            case VK_RETURN:
                HideComboList(combo, state, true);
                return 0;
            case VK_ESCAPE:
                HideComboList(combo, state, false);
                return 0;
            case VK_F4:
                HideComboList(combo, state, true);
                return 0;
            default:
                return 0;
        }
        // The list's own window is repainted, not the field, because only the highlight and scroll
        // position changed.
        state.hot = hot;
        KeepHotVisible(state);
        InvalidateWindow(state.list, false);
        return 0;
    }
    // With the list closed and no entries, no key does anything, F4 included.
    if (count == 0) {
        return 0;
    }
    const int current = state.selection;
    switch (key) {
        case VK_UP:
        case VK_LEFT:
            SelectByUser(combo, state, std::max(0, current - 1));
            break;
        case VK_DOWN:
        case VK_RIGHT:
            SelectByUser(combo, state, current < 0 ? 0 : std::min(count - 1, current + 1));
            break;
        case VK_HOME:
            SelectByUser(combo, state, 0);
            break;
        case VK_END:
            SelectByUser(combo, state, count - 1);
            break;
        case VK_F4:
            ShowComboList(combo, state);
            break;
        default:
            break;
    }
    return 0;
}

// Typing a letter picks the next entry that begins with it.
LRESULT OnCharacter(HWND combo, ComboState& state, WPARAM character, LPARAM) {
    // Control characters and values above 0xFF are ignored.
    if (character < 0x20 || character > 0xFF) {
        return 0;
    }
    const char prefix[2] = {static_cast<char>(character), '\0'};
    // The search starts after the current selection, even while the list is open, so pressing the
    // same letter again cycles. With "Apple", "Avocado", "Banana" and Apple selected, 'a' finds
    // Avocado, and 'a' again wraps back to Apple.
    const int found = FindPrefix(state, static_cast<WPARAM>(static_cast<INT_PTR>(state.selection)), prefix);
    if (found == CB_ERR) {
        return 0;
    }
    if (state.list != nullptr) {
        state.hot = found;
        KeepHotVisible(state);
        InvalidateWindow(state.list, false);
    } else {
        SelectByUser(combo, state, found);
    }
    return 0;
}

LRESULT OnSetFocus(HWND combo, ComboState&, WPARAM, LPARAM) {
    // Repainted so that the focus fill appears.
    InvalidateWindow(combo, false);
    ControlFocusChanged(combo);
    return 0;
}

LRESULT OnKillFocus(HWND combo, ComboState& state, WPARAM, LPARAM) {
    // Losing the focus closes an open list without choosing.
    HideComboList(combo, state, false);
    InvalidateWindow(combo, false);
    ControlFocusChanged(combo);
    return 0;
}

LRESULT OnGetDialogCode(HWND, ComboState& state, WPARAM, LPARAM) {
    // While open it wants Enter and Escape too, to choose or to close.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (state.list != nullptr ? DLGC_WANTALLKEYS : 0);
}

LRESULT OnAddString(HWND combo, ComboState& state, WPARAM, LPARAM text) {
    const char* entry = reinterpret_cast<const char*>(text);
    // A null string is refused with CB_ERR and nothing is inserted.
    if (entry == nullptr) {
        return CB_ERR;
    }
    std::size_t at = state.items.size();
    // With CBS_SORT, upper_bound places the entry after every entry that compares equal, ignoring
    // case. Adding "banana" to "apple", "Cherry" gives at = 1. Without the style, entries are
    // appended.
    if ((WindowStyle(combo) & CBS_SORT) != 0) {
        at = static_cast<std::size_t>(
            std::upper_bound(
                state.items.begin(), state.items.end(), std::string(entry),
                [](const std::string& a, const std::string& b) {
                    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                        return Fold(static_cast<unsigned char>(x)) < Fold(static_cast<unsigned char>(y));
                    });
                }) -
            state.items.begin());
        // Moves the selection along with the entry it points at when the new entry goes in at or
        // before it.
        if (state.selection >= static_cast<int>(at)) {
            ++state.selection;
        }
    }
    state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(at), entry);
    InvalidateWindow(combo, false);
    // Returns the index where the entry now stands.
    return static_cast<LRESULT>(at);
}

LRESULT OnResetContent(HWND combo, ComboState& state, WPARAM, LPARAM) {
    // Closes the list first, while its highlight and scroll position still refer to entries that
    // exist.
    HideComboList(combo, state, false);
    state.items.clear();
    state.selection = -1;
    InvalidateWindow(combo, false);
    return 0;
}

// CB_SETCURSEL: -1 or an index past the end clears the selection and reports CB_ERR.
LRESULT OnSetSelection(HWND combo, ComboState& state, WPARAM index, LPARAM) {
    // The cast back to INT_PTR makes -1 negative, so it takes the branch that clears the
    // selection. The field is repainted on both paths.
    const INT_PTR wanted = static_cast<INT_PTR>(index);
    InvalidateWindow(combo, false);
    if (wanted < 0 || wanted >= static_cast<INT_PTR>(state.items.size())) {
        state.selection = -1;
        return CB_ERR;
    }
    state.selection = static_cast<int>(wanted);
    return state.selection;
}

// Accepts indexes from 0 up to the last entry; -1 passed in a WPARAM is rejected through the
// INT_PTR cast.
bool ValidIndex(const ComboState& state, WPARAM index) {
    const INT_PTR wanted = static_cast<INT_PTR>(index);
    return wanted >= 0 && wanted < static_cast<INT_PTR>(state.items.size());
}

// Copies the entry and its terminating zero, so the buffer must hold CB_GETLBTEXTLEN + 1 bytes.
// Returns the length without the zero.
LRESULT OnGetEntryText(HWND, ComboState& state, WPARAM index, LPARAM buffer) {
    if (!ValidIndex(state, index) || buffer == 0) {
        return CB_ERR;
    }
    const std::string& entry = state.items[index];
    std::memcpy(reinterpret_cast<char*>(buffer), entry.c_str(), entry.size() + 1);
    return static_cast<LRESULT>(entry.size());
}

LRESULT OnGetEntryTextLength(HWND, ComboState& state, WPARAM index, LPARAM) {
    return ValidIndex(state, index) ? static_cast<LRESULT>(state.items[index].size()) : CB_ERR;
}

// Gives an empty string when nothing is selected or the index is out of range.
std::string SelectedText(const ComboState& state) {
    return state.selection >= 0 && state.selection < static_cast<int>(state.items.size())
               ? state.items[static_cast<std::size_t>(state.selection)]
               : std::string();
}

// WM_GETTEXT: the selected entry's text, at most limit - 1 characters and a zero.
LRESULT OnGetText(HWND, ComboState& state, WPARAM limit, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    // A null buffer or a limit of 0 writes nothing and returns 0.
    if (out == nullptr || limit == 0) {
        return 0;
    }
    const std::string text = SelectedText(state);
    // The text is cut to limit - 1 characters so the zero fits: with limit 4 and "Banana", the
    // buffer gets "Ban" and the call returns 3.
    const std::size_t length = std::min<std::size_t>(text.size(), limit - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return static_cast<LRESULT>(length);
}

LRESULT OnShowDropDown(HWND combo, ComboState& state, WPARAM show, LPARAM) {
    // Returns TRUE whether the list was opened or closed.
    if (show != 0) {
        ShowComboList(combo, state);
    } else {
        HideComboList(combo, state, false);
    }
    return TRUE;
}

LRESULT OnGetCount(HWND, ComboState& state, WPARAM, LPARAM) {
    return static_cast<LRESULT>(state.items.size());
}

LRESULT OnGetSelection(HWND, ComboState& state, WPARAM, LPARAM) {
    // A selection of -1 comes back as CB_ERR.
    return state.selection >= 0 ? state.selection : CB_ERR;
}

LRESULT OnFindString(HWND, ComboState& state, WPARAM start, LPARAM prefix) {
    return FindPrefix(state, start, reinterpret_cast<const char*>(prefix));
}

LRESULT OnGetDroppedState(HWND, ComboState& state, WPARAM, LPARAM) {
    return state.list != nullptr ? TRUE : FALSE;
}

LRESULT OnGetTextLength(HWND, ComboState& state, WPARAM, LPARAM) {
    return static_cast<LRESULT>(SelectedText(state).size());
}

// A drop-down list shows only its entries.
LRESULT OnSetText(HWND, ComboState&, WPARAM, LPARAM) {
    // The text can only change by selecting an entry, so setting it directly fails.
    return CB_ERR;
}

// Messages not listed here go to DefWindowProcA through ControlProcedure. A double-click is
// handled as a plain click, so the second click of a pair toggles the list again.
constexpr ControlMessage<ComboState> ComboMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_DESTROY, OnDestroy},
    {WM_ERASEBKGND, PaintCoversBackground<ComboState>},
    {WM_PAINT, OnPaint},
    {WM_LBUTTONDOWN, OnButtonDown},
    {WM_LBUTTONDBLCLK, OnButtonDown},
    {WM_KEYDOWN, OnKeyDown},
    {WM_CHAR, OnCharacter},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_GETDLGCODE, OnGetDialogCode},
    {CB_ADDSTRING, OnAddString},
    {CB_RESETCONTENT, OnResetContent},
    {CB_GETCOUNT, OnGetCount},
    {CB_GETCURSEL, OnGetSelection},
    {CB_SETCURSEL, OnSetSelection},
    {CB_FINDSTRING, OnFindString},
    {CB_GETLBTEXT, OnGetEntryText},
    {CB_GETLBTEXTLEN, OnGetEntryTextLength},
    {CB_SHOWDROPDOWN, OnShowDropDown},
    {CB_GETDROPPEDSTATE, OnGetDroppedState},
    {WM_GETTEXT, OnGetText},
    {WM_GETTEXTLENGTH, OnGetTextLength},
    {WM_SETTEXT, OnSetText},
};

}  // namespace

void RegisterComboBoxClass() {
    // Registers the procedure under the class name "COMBOBOX", which creation requests use.
    RegisterSystemClass("COMBOBOX", ControlProcedure<ComboState, ComboMessages>, 0, nullptr);
}

}  // namespace standin
