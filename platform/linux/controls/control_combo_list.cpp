// The drop-down list of a combo box: its own window class, a popup over everything that the
// combo box opens below its field, chosen from with the pointer (the keys go to the combo box,
// which keeps the focus).
#include <algorithm>

#include "platform/linux/controls/control_combobox.h"
#include "platform/linux/controls/control_common.h"
#include "platform/linux/controls/control_procedure.h"
#include "platform/linux/controls/controls.h"
#include "platform/linux/window/classic_look.h"

namespace standin {

namespace {

// The list popup is registered under this name and created under it; the two must agree.
constexpr const char* ListClassName = "ComboLBox";
// Width of the list's scroll bar in pixels; it is taken off the entry area only when the entries
// overflow.
constexpr int ListScrollWidth = 16;

// The list knows only the combo box it belongs to; the entries are the combo box's.
struct ComboListState {
    // ShowComboList sets this right after creating the window.
    HWND combo = nullptr;
};

}  // namespace

// Opens the list below the field, or above it when it would run off the bottom of the screen but
// fits above. A call while the list is open does nothing. The height is the visible rows plus 2
// pixels of border, so 8 rows of 13 give 106.
void ShowComboList(HWND combo, ComboState& state) {
    if (state.list != nullptr) {
        return;
    }
    RECT rect{};
    WindowRect(combo, rect);
    const int width = rect.right - rect.left;
    const POINT origin = ClientOriginOnScreen(combo);
    const int height = VisibleEntries(state) * ItemHeight() + 2;
    int y = origin.y + FieldHeight();
    // On a screen 480 high, with the client origin at y 400, a field 21 high and a list 106 high,
    // 421 + 106 > 480 and 400 - 106 >= 0. The list therefore opens at y 294, with its bottom at
    // the field's top.
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && origin.y - height >= 0) {
        y = origin.y - height;  // no room below: open upwards
    }
    // A topmost popup owned by the combo box's top-level window rather than a child window, so it
    // can reach past the dialog's edges.
    HWND list = CreateWindowExA(WS_EX_TOPMOST, ListClassName, "", WS_POPUP | WS_BORDER, origin.x, y, width, height,
                                TopLevelOf(combo), nullptr, nullptr, nullptr);
    if (list == nullptr) {
        return;
    }
    if (ComboListState* self = ControlState<ComboListState>(list)) {
        self->combo = combo;
    }
    state.list = list;
    // The highlight starts on the current choice, and the list scrolls from the top just far
    // enough to show it.
    state.hot = state.selection;
    state.top = 0;
    KeepHotVisible(state);
    // Shown without activation and given the capture: the combo box keeps the focus, and every
    // press, inside the list or outside it, comes here first.
    ShowWindowWithoutActivation(list);
    SetCaptureWindow(list);
    InvalidateWindow(combo, false);
}

// Closes the list and, with choose, makes the highlighted entry the selection through SelectByUser
// once the list is gone.
void HideComboList(HWND combo, ComboState& state, bool choose) {
    HWND list = state.list;
    if (list == nullptr) {
        return;
    }
    // Cleared before the window is destroyed, so a re-entrant call returns at once and
    // OnListDestroy finds the link no longer points at this list.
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

namespace {

bool ListScrolls(const ComboState& state) {
    return static_cast<int>(state.items.size()) > VisibleEntries(state);
}

// Maps a point in list coordinates to an entry, or -1 over the scroll bar, above the top, below
// the visible rows or past the last entry. With top 5, rows 13 high and y 30, the point falls in
// row 2 and gives entry 7.
int ListEntryAt(const ComboState& state, POINT at, int listWidth) {
    const int entriesWidth = listWidth - (ListScrolls(state) ? ListScrollWidth : 0);
    if (at.x < 0 || at.x >= entriesWidth || at.y < 0) {
        return -1;
    }
    const int index = state.top + at.y / ItemHeight();
    return (index < static_cast<int>(state.items.size()) && at.y < VisibleEntries(state) * ItemHeight()) ? index : -1;
}

void PaintListScrollBar(Surface& pixels, const ComboState& state, const RECT& area) {
    // Arrow boxes are up to 16 pixels tall and shrink to half the height in a short list.
    const int arrow = std::min(ListScrollWidth, (area.bottom - area.top) / 2);
    look::Dither(pixels, area, look::Highlight);
    look::ScrollArrow(pixels, RECT{area.left, area.top, area.right, area.top + arrow}, look::Arrow::Up, false, true);
    look::ScrollArrow(pixels, RECT{area.left, area.bottom - arrow, area.right, area.bottom}, look::Arrow::Down, false,
                      true);
    const int track = (area.bottom - area.top) - 2 * arrow;
    const int count = static_cast<int>(state.items.size());
    const int visible = VisibleEntries(state);
    // A track shorter than 8 pixels gets no thumb.
    if (track >= 8 && count > visible) {
        const int thumb = std::min(ListScrollWidth, track);
        // The thumb travels over track - thumb pixels in proportion to top out of its largest
        // value, count - visible. With 20 entries, 8 visible, a 74-pixel track and a 16-pixel
        // thumb, top 6 puts it 6 * 58 / 12 = 29 pixels below the up arrow.
        const int start = area.top + arrow + state.top * (track - thumb) / std::max(1, count - visible);
        RECT box{area.left, start, area.right, start + thumb};
        look::Fill(pixels, box, look::Face);
        look::RaisedEdge(pixels, box);
    }
}

// The state of the combo box a list belongs to, or null once that combo box is gone.
ComboState* StateOfListCombo(const ComboListState& self) {
    // The combo box can be destroyed while its list still lives; every handler then gets null and
    // does nothing.
    return IsWindow(self.combo) ? ControlState<ComboState>(self.combo) : nullptr;
}

LRESULT OnListPaint(HWND list, ComboListState& self, WPARAM, LPARAM) {
    std::shared_ptr<Surface> pixels = WindowPixels(list);
    ComboState* state = StateOfListCombo(self);
    if (pixels != nullptr && state != nullptr) {
        const RECT box = look::SurfaceRect(*pixels);
        look::Fill(*pixels, box, look::FieldColour);
        const int entriesRight = box.right - (ListScrolls(*state) ? ListScrollWidth : 0);
        const int visible = VisibleEntries(*state);
        for (int row = 0; row < visible; ++row) {
            const int index = state->top + row;
            // With fewer entries than rows, the rest stays in the field colour.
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
    // With a height of 106 and 16-pixel arrows, y 10 scrolls up one entry, y 95 scrolls down one,
    // and y 40 scrolls up a whole page of visible rows.
    if (y < arrow) {
        state.top -= 1;
    } else if (y >= height - arrow) {
        state.top += 1;
    } else {
        state.top += y < height / 2 ? -visible : visible;
    }
    // Keeps top between 0 and the last full page; with 20 entries and 8 visible, that is 0 to 12.
    state.top = std::clamp(state.top, 0, std::max(0, static_cast<int>(state.items.size()) - visible));
}

// The entry under the pointer of a list message, or -1.
int EntryUnderPointer(HWND list, const ComboState& state, LPARAM lParam) {
    RECT client{};
    GetClientRect(list, &client);
    return ListEntryAt(state, PointerPoint(lParam), client.right);
}

LRESULT OnListButtonDown(HWND list, ComboListState& self, WPARAM, LPARAM lParam) {
    ComboState* state = StateOfListCombo(self);
    if (state == nullptr) {
        return 0;
    }
    // The capture brings presses from anywhere, so a press outside the list arrives here too.
    if (!PointInside(list, lParam)) {
        HideComboList(self.combo, *state, false);  // a press anywhere else closes the list unchanged
        return 0;
    }
    RECT client{};
    GetClientRect(list, &client);
    const POINT at = PointerPoint(lParam);
    // A press on the scroll bar scrolls without moving the highlight or closing the list.
    if (ListScrolls(*state) && at.x >= client.right - ListScrollWidth) {
        ScrollListAt(*state, at.y, client.bottom);
        InvalidateWindow(list, false);
        return 0;
    }
    const int entry = EntryUnderPointer(list, *state, lParam);
    // A press on an entry only highlights it; the choice is made on release.
    if (entry >= 0) {
        state->hot = entry;
        InvalidateWindow(list, false);
    }
    return 0;
}

LRESULT OnListPointerMove(HWND list, ComboListState& self, WPARAM, LPARAM lParam) {
    ComboState* state = StateOfListCombo(self);
    if (state == nullptr) {
        return 0;
    }
    const int entry = EntryUnderPointer(list, *state, lParam);
    // Moving over empty space or the scroll bar keeps the last highlight.
    if (entry >= 0 && entry != state->hot) {
        state->hot = entry;
        InvalidateWindow(list, false);
    }
    return 0;
}

// Letting go over an entry chooses it; letting go elsewhere (over the field that opened the
// list, say) leaves the list open.
LRESULT OnListButtonUp(HWND list, ComboListState& self, WPARAM, LPARAM lParam) {
    ComboState* state = StateOfListCombo(self);
    if (state == nullptr) {
        return 0;
    }
    const int entry = EntryUnderPointer(list, *state, lParam);
    if (entry >= 0) {
        state->hot = entry;
        HideComboList(self.combo, *state, true);
    }
    return 0;
}

// The list must not keep the activation: the dialog it belongs to stays the active window.
LRESULT OnListActivate(HWND list, ComboListState&, WPARAM state, LPARAM) {
    // A nonzero LOWORD means the list is being activated, and the activation goes straight back to
    // its owner, the dialog's top-level window.
    if (LOWORD(state) != 0 && WindowOwner(list) != nullptr) {
        ActivateWindow(WindowOwner(list));
    }
    return 0;
}

LRESULT OnListDestroy(HWND list, ComboListState& self, WPARAM, LPARAM) {
    ComboState* state = StateOfListCombo(self);
    // The link is cleared only while the combo box still points at this list, so a list destroyed
    // by anything other than HideComboList still leaves the combo box closed.
    if (state != nullptr && state->list == list) {
        state->list = nullptr;
        InvalidateWindow(self.combo, false);
    }
    return 0;
}

// A double press acts as a single one, so quick clicks on the scroll arrows each scroll.
constexpr ControlMessage<ComboListState> ComboListMessages[] = {
    {WM_ERASEBKGND, PaintCoversBackground<ComboListState>},
    {WM_PAINT, OnListPaint},
    {WM_LBUTTONDOWN, OnListButtonDown},
    {WM_LBUTTONDBLCLK, OnListButtonDown},
    {WM_MOUSEMOVE, OnListPointerMove},
    {WM_LBUTTONUP, OnListButtonUp},
    {WM_ACTIVATE, OnListActivate},
    {WM_DESTROY, OnListDestroy},
};

}  // namespace

void RegisterComboListClass() {
    RegisterSystemClass(ListClassName, ControlProcedure<ComboListState, ComboListMessages>, 0, nullptr);
}

}  // namespace standin
