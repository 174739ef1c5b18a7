// COMBOBOX (the drop-down list kind) and the list it opens: a popup window over everything,
// chosen from with the pointer or the keys.
#include <algorithm>
#include <cstring>

#include "platform/linux/window/classic_look.h"
#include "platform/linux/controls/controls.h"
#include "platform/linux/dialogs/dialog_manager.h"

namespace standin {

namespace {

constexpr const char* ListClassName = "ComboLBox";
constexpr int ButtonWidth = 16;  // the drop-down button, as wide as a scroll bar
constexpr int ListScrollWidth = 16;

struct ComboState {
    std::vector<std::string> items;
    int selection = -1;
    int droppedHeight = 0;  // the whole extent with the list open, as created
    HWND list = nullptr;    // the open list, if any
    int hot = -1;           // the highlighted entry of the open list
    int top = 0;            // the first entry the open list shows
};

ComboState* StateOf(HWND combo) {
    return ControlState<ComboState>(combo);
}

int ItemHeight() {
    return std::max(13, text::LineHeight(look::DialogFont()));
}
int FieldHeight() {
    return ItemHeight() + 8;
}

// Windows-1252 letters folded to lower case, for matching without regard to case.
unsigned char Fold(unsigned char c) {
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
    if (prefix == nullptr || prefix[0] == '\0' || state.items.empty()) {
        return CB_ERR;
    }
    const std::size_t length = std::strlen(prefix);
    const int count = static_cast<int>(state.items.size());
    const int startIndex = static_cast<int>(static_cast<INT_PTR>(start));
    const int first = (startIndex < 0 || startIndex >= count) ? 0 : startIndex + 1;
    for (int i = 0; i < count; ++i) {
        const int index = (first + i) % count;
        if (StartsWithFolded(state.items[static_cast<std::size_t>(index)], prefix, length)) {
            return index;
        }
    }
    return CB_ERR;
}

int VisibleEntries(const ComboState& state) {
    const int room = std::max(ItemHeight(), state.droppedHeight - FieldHeight() - 2);
    return std::max(1, std::min(room / ItemHeight(), static_cast<int>(state.items.size())));
}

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
    if (index < 0 || index >= static_cast<int>(state.items.size()) || index == state.selection) {
        return;
    }
    state.selection = index;
    InvalidateWindow(combo, false);
    NotifyParent(combo, CBN_SELCHANGE);
}

// ---- the open list --------------------------------------------------------------------------

void ShowList(HWND combo, ComboState& state) {
    if (state.list != nullptr) {
        return;
    }
    RECT rect{};
    WindowRect(combo, rect);
    const int width = rect.right - rect.left;
    const POINT origin = ClientOriginOnScreen(combo);
    const int height = VisibleEntries(state) * ItemHeight() + 2;
    int y = origin.y + FieldHeight();
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && origin.y - height >= 0) {
        y = origin.y - height;  // no room below: open upwards
    }
    HWND list = CreateWindowExA(WS_EX_TOPMOST, ListClassName, "", WS_POPUP | WS_BORDER, origin.x, y, width, height,
                                TopLevelOf(combo), nullptr, nullptr, nullptr);
    if (list == nullptr) {
        return;
    }
    SetWindowUserData(list, reinterpret_cast<LONG_PTR>(combo));
    state.list = list;
    state.hot = state.selection;
    state.top = 0;
    KeepHotVisible(state);
    ShowWindowWithoutActivation(list);
    SetCaptureWindow(list);
    InvalidateWindow(combo, false);
}

void HideList(HWND combo, ComboState& state, bool choose) {
    HWND list = state.list;
    if (list == nullptr) {
        return;
    }
    state.list = nullptr;
    if (CaptureWindow() == list) {
        ReleaseCaptureWindow();
    }
    if (IsWindow(list)) {
        DestroyWindow(list);
    }
    InvalidateWindow(combo, false);
    if (choose) {
        SelectByUser(combo, state, state.hot);
    }
}

bool ListScrolls(const ComboState& state) {
    return static_cast<int>(state.items.size()) > VisibleEntries(state);
}

int ListEntryAt(const ComboState& state, POINT at, int listWidth) {
    const int entriesWidth = listWidth - (ListScrolls(state) ? ListScrollWidth : 0);
    if (at.x < 0 || at.x >= entriesWidth || at.y < 0) {
        return -1;
    }
    const int index = state.top + at.y / ItemHeight();
    return (index < static_cast<int>(state.items.size()) && at.y < VisibleEntries(state) * ItemHeight()) ? index : -1;
}

void PaintListScrollBar(Surface& pixels, const ComboState& state, const RECT& area) {
    const int arrow = std::min(ListScrollWidth, (area.bottom - area.top) / 2);
    look::Dither(pixels, area, look::Highlight);
    look::ScrollArrow(pixels, RECT{area.left, area.top, area.right, area.top + arrow}, look::Arrow::Up, false, true);
    look::ScrollArrow(pixels, RECT{area.left, area.bottom - arrow, area.right, area.bottom}, look::Arrow::Down, false,
                      true);
    const int track = (area.bottom - area.top) - 2 * arrow;
    const int count = static_cast<int>(state.items.size());
    const int visible = VisibleEntries(state);
    if (track >= 8 && count > visible) {
        const int thumb = std::min(ListScrollWidth, track);
        const int start = area.top + arrow + state.top * (track - thumb) / std::max(1, count - visible);
        RECT box{area.left, start, area.right, start + thumb};
        look::Fill(pixels, box, look::Face);
        look::RaisedEdge(pixels, box);
    }
}

// The drop-down list keeps the combo box it belongs to in its user-data slot.
HWND ComboOfList(HWND list) { return reinterpret_cast<HWND>(WindowUserData(list)); }

// The state of the combo box a list belongs to, or null once that combo box is gone.
ComboState* StateOfListCombo(HWND list) {
    HWND combo = ComboOfList(list);
    return IsWindow(combo) ? StateOf(combo) : nullptr;
}

LRESULT OnListPaint(HWND list) {
    std::shared_ptr<Surface> pixels = WindowPixels(list);
    ComboState* state = StateOfListCombo(list);
    if (pixels != nullptr && state != nullptr) {
        const RECT box = look::SurfaceRect(*pixels);
        look::Fill(*pixels, box, look::FieldColour);
        const int entriesRight = box.right - (ListScrolls(*state) ? ListScrollWidth : 0);
        const int visible = VisibleEntries(*state);
        for (int row = 0; row < visible; ++row) {
            const int index = state->top + row;
            if (index >= static_cast<int>(state->items.size())) {
                break;
            }
            RECT line{0, row * ItemHeight(), entriesRight, (row + 1) * ItemHeight()};
            const bool hot = index == state->hot;
            if (hot) {
                look::Fill(*pixels, line, look::SelectionColour);
            }
            look::DrawLabel(*pixels, RECT{line.left + 2, line.top, line.right - 2, line.bottom},
                            state->items[static_cast<std::size_t>(index)],
                            hot ? look::SelectedTextColour : look::TextColour, look::Align::Left);
        }
        if (ListScrolls(*state)) {
            PaintListScrollBar(*pixels, *state, RECT{entriesRight, 0, box.right, box.bottom});
        }
    }
    ValidateWindow(list);
    return 0;
}

// Scrolling the open list from its own scroll bar: arrows by one entry, the track by a page.
void ScrollListAt(ComboState& state, int y, int height) {
    const int arrow = std::min(ListScrollWidth, height / 2);
    const int visible = VisibleEntries(state);
    if (y < arrow) {
        state.top -= 1;
    } else if (y >= height - arrow) {
        state.top += 1;
    } else {
        state.top += y < height / 2 ? -visible : visible;
    }
    state.top = std::clamp(state.top, 0, std::max(0, static_cast<int>(state.items.size()) - visible));
}

// The entry under the pointer of a list message, or -1.
int EntryUnderPointer(HWND list, const ComboState& state, LPARAM lParam) {
    RECT client{};
    GetClientRect(list, &client);
    return ListEntryAt(state, PointerPoint(lParam), client.right);
}

LRESULT OnListButtonDown(HWND list, LPARAM lParam) {
    ComboState* state = StateOfListCombo(list);
    if (state == nullptr) {
        return 0;
    }
    if (!PointInside(list, lParam)) {
        HideList(ComboOfList(list), *state, false);  // a press anywhere else closes the list unchanged
        return 0;
    }
    RECT client{};
    GetClientRect(list, &client);
    const POINT at = PointerPoint(lParam);
    if (ListScrolls(*state) && at.x >= client.right - ListScrollWidth) {
        ScrollListAt(*state, at.y, client.bottom);
        InvalidateWindow(list, false);
        return 0;
    }
    const int entry = EntryUnderPointer(list, *state, lParam);
    if (entry >= 0) {
        state->hot = entry;
        InvalidateWindow(list, false);
    }
    return 0;
}

LRESULT OnListPointerMove(HWND list, LPARAM lParam) {
    ComboState* state = StateOfListCombo(list);
    if (state == nullptr) {
        return 0;
    }
    const int entry = EntryUnderPointer(list, *state, lParam);
    if (entry >= 0 && entry != state->hot) {
        state->hot = entry;
        InvalidateWindow(list, false);
    }
    return 0;
}

// Letting go over an entry chooses it; letting go elsewhere (over the field that opened the
// list, say) leaves the list open.
LRESULT OnListButtonUp(HWND list, LPARAM lParam) {
    ComboState* state = StateOfListCombo(list);
    if (state == nullptr) {
        return 0;
    }
    const int entry = EntryUnderPointer(list, *state, lParam);
    if (entry >= 0) {
        state->hot = entry;
        HideList(ComboOfList(list), *state, true);
    }
    return 0;
}

// The list must not keep the activation: the dialog it belongs to stays the active window.
LRESULT OnListActivate(HWND list, WPARAM state) {
    if (LOWORD(state) != 0 && WindowOwner(list) != nullptr) {
        ActivateWindow(WindowOwner(list));
    }
    return 0;
}

LRESULT OnListDestroy(HWND list) {
    ComboState* state = StateOfListCombo(list);
    if (state != nullptr && state->list == list) {
        state->list = nullptr;
        InvalidateWindow(ComboOfList(list), false);
    }
    return 0;
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            return OnListPaint(list);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return OnListButtonDown(list, lParam);
        case WM_MOUSEMOVE:
            return OnListPointerMove(list, lParam);
        case WM_LBUTTONUP:
            return OnListButtonUp(list, lParam);
        case WM_ACTIVATE:
            return OnListActivate(list, wParam);
        case WM_DESTROY:
            return OnListDestroy(list);
        default:
            return DefWindowProcA(list, message, wParam, lParam);
    }
}

// ---- the combo box itself -------------------------------------------------------------------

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
    const bool focused = FocusWindow() == combo && state.list == nullptr;
    if (focused) {
        look::Fill(pixels, area, look::SelectionColour);
    }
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

LRESULT OnPaint(HWND combo, ComboState& state) {
    if (std::shared_ptr<Surface> pixels = WindowPixels(combo)) {
        PaintField(combo, state, *pixels);
    }
    ValidateWindow(combo);
    return 0;
}

// The window is the closed field; the created height is how far the open list may reach.
LRESULT OnCreate(HWND combo, ComboState& state) {
    RECT rect{};
    if (WindowRect(combo, rect)) {
        state.droppedHeight = rect.bottom - rect.top;
        MoveWindowTo(combo, rect.left, rect.top, rect.right - rect.left, FieldHeight());
    }
    return 0;
}

LRESULT OnDestroy(HWND combo, ComboState& state) {
    HideList(combo, state, false);
    return 0;
}

LRESULT OnButtonDown(HWND combo, ComboState& state) {
    SetFocusWindow(combo);
    if (state.list != nullptr) {
        HideList(combo, state, false);
    } else {
        ShowList(combo, state);
    }
    return 0;
}

LRESULT OnKeyDown(HWND combo, ComboState& state, WPARAM key) {
    const int count = static_cast<int>(state.items.size());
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
                HideList(combo, state, true);
                return 0;
            case VK_ESCAPE:
                HideList(combo, state, false);
                return 0;
            case VK_F4:
                HideList(combo, state, true);
                return 0;
            default:
                return 0;
        }
        state.hot = hot;
        KeepHotVisible(state);
        InvalidateWindow(state.list, false);
        return 0;
    }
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
            ShowList(combo, state);
            break;
        default:
            break;
    }
    return 0;
}

// Typing a letter picks the next entry that begins with it.
LRESULT OnCharacter(HWND combo, ComboState& state, WPARAM character) {
    if (character < 0x20 || character > 0xFF) {
        return 0;
    }
    const char prefix[2] = {static_cast<char>(character), '\0'};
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

LRESULT OnFocusChange(HWND combo, ComboState& state, bool gained) {
    if (!gained) {
        HideList(combo, state, false);
    }
    InvalidateWindow(combo, false);
    ControlFocusChanged(combo);
    return 0;
}

LRESULT OnGetDialogCode(const ComboState& state) {
    // While open it wants Enter and Escape too, to choose or to close.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (state.list != nullptr ? DLGC_WANTALLKEYS : 0);
}

LRESULT OnAddString(HWND combo, ComboState& state, LPARAM text) {
    const char* entry = reinterpret_cast<const char*>(text);
    if (entry == nullptr) {
        return CB_ERR;
    }
    std::size_t at = state.items.size();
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
        if (state.selection >= static_cast<int>(at)) {
            ++state.selection;
        }
    }
    state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(at), entry);
    InvalidateWindow(combo, false);
    return static_cast<LRESULT>(at);
}

LRESULT OnResetContent(HWND combo, ComboState& state) {
    HideList(combo, state, false);
    state.items.clear();
    state.selection = -1;
    InvalidateWindow(combo, false);
    return 0;
}

// CB_SETCURSEL: -1 or an index past the end clears the selection and reports CB_ERR.
LRESULT OnSetSelection(HWND combo, ComboState& state, WPARAM index) {
    const INT_PTR wanted = static_cast<INT_PTR>(index);
    InvalidateWindow(combo, false);
    if (wanted < 0 || wanted >= static_cast<INT_PTR>(state.items.size())) {
        state.selection = -1;
        return CB_ERR;
    }
    state.selection = static_cast<int>(wanted);
    return state.selection;
}

bool ValidIndex(const ComboState& state, WPARAM index) {
    const INT_PTR wanted = static_cast<INT_PTR>(index);
    return wanted >= 0 && wanted < static_cast<INT_PTR>(state.items.size());
}

LRESULT OnGetEntryText(const ComboState& state, WPARAM index, LPARAM buffer) {
    if (!ValidIndex(state, index) || buffer == 0) {
        return CB_ERR;
    }
    const std::string& entry = state.items[index];
    std::memcpy(reinterpret_cast<char*>(buffer), entry.c_str(), entry.size() + 1);
    return static_cast<LRESULT>(entry.size());
}

LRESULT OnGetEntryTextLength(const ComboState& state, WPARAM index) {
    return ValidIndex(state, index) ? static_cast<LRESULT>(state.items[index].size()) : CB_ERR;
}

std::string SelectedText(const ComboState& state) {
    return state.selection >= 0 && state.selection < static_cast<int>(state.items.size())
               ? state.items[static_cast<std::size_t>(state.selection)]
               : std::string();
}

// WM_GETTEXT: the selected entry's text, at most limit - 1 characters and a zero.
LRESULT OnGetText(const ComboState& state, WPARAM limit, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    if (out == nullptr || limit == 0) {
        return 0;
    }
    const std::string text = SelectedText(state);
    const std::size_t length = std::min<std::size_t>(text.size(), limit - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return static_cast<LRESULT>(length);
}

LRESULT OnShowDropDown(HWND combo, ComboState& state, WPARAM show) {
    if (show != 0) {
        ShowList(combo, state);
    } else {
        HideList(combo, state, false);
    }
    return TRUE;
}

// The script's "choose": open the list, point at the entry and let go on it.
LRESULT OnScriptChoose(HWND combo, ComboState& state, WPARAM entry) {
    if (!ValidIndex(state, entry)) {
        return CB_ERR;
    }
    SetFocusWindow(combo);
    ShowList(combo, state);
    state.hot = static_cast<int>(entry);
    HideList(combo, state, true);
    return static_cast<LRESULT>(entry);
}

LRESULT DispatchCombo(HWND combo, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(combo, state);
        case WM_DESTROY:
            return OnDestroy(combo, state);
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            return OnPaint(combo, state);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return OnButtonDown(combo, state);
        case WM_KEYDOWN:
            return OnKeyDown(combo, state, wParam);
        case WM_CHAR:
            return OnCharacter(combo, state, wParam);
        case WM_SETFOCUS:
            return OnFocusChange(combo, state, true);
        case WM_KILLFOCUS:
            return OnFocusChange(combo, state, false);
        case WM_GETDLGCODE:
            return OnGetDialogCode(state);
        case CB_ADDSTRING:
            return OnAddString(combo, state, lParam);
        case CB_RESETCONTENT:
            return OnResetContent(combo, state);
        case CB_GETCOUNT:
            return static_cast<LRESULT>(state.items.size());
        case CB_GETCURSEL:
            return state.selection >= 0 ? state.selection : CB_ERR;
        case CB_SETCURSEL:
            return OnSetSelection(combo, state, wParam);
        case CB_FINDSTRING:
            return FindPrefix(state, wParam, reinterpret_cast<const char*>(lParam));
        case CB_GETLBTEXT:
            return OnGetEntryText(state, wParam, lParam);
        case CB_GETLBTEXTLEN:
            return OnGetEntryTextLength(state, wParam);
        case CB_SHOWDROPDOWN:
            return OnShowDropDown(combo, state, wParam);
        case CB_GETDROPPEDSTATE:
            return state.list != nullptr ? TRUE : FALSE;
        case WM_GETTEXT:
            return OnGetText(state, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(SelectedText(state).size());
        case WM_SETTEXT:
            return CB_ERR;  // a drop-down list shows only its entries
        case ScriptChooseMessage:
            return OnScriptChoose(combo, state, wParam);
        default:
            return DefWindowProcA(combo, message, wParam, lParam);
    }
}

LRESULT CALLBACK ComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        AttachControlState<ComboState>(combo);
    }
    ComboState* state = ControlState<ComboState>(combo);
    if (state == nullptr) {
        return DefWindowProcA(combo, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        DropControlState<ComboState>(combo);
        return 0;
    }
    return DispatchCombo(combo, *state, message, wParam, lParam);
}

}  // namespace

void RegisterComboBoxClasses() {
    RegisterSystemClass("COMBOBOX", ComboProc, 0, nullptr);
    RegisterSystemClass(ListClassName, ListProc, 0, nullptr);
}

}  // namespace standin
