// SCROLLBAR: a scroll-bar control with arrows, page areas and a thumb that can be dragged.
// It only reports what its user does (WM_HSCROLL / WM_VSCROLL to the parent, lParam = the
// bar); the parent decides the new position and sets it with SetScrollPos.
#include <algorithm>

#include "platform/linux/controls/control_common.h"
#include "platform/linux/controls/control_procedure.h"
#include "platform/linux/controls/controls.h"
#include "platform/linux/window/classic_look.h"

namespace standin {

namespace {

// The ID of the one timer that repeats a held arrow or page area.
constexpr UINT_PTR RepeatTimer = 1;
constexpr UINT FirstRepeatDelay = 400;  // ms before a held arrow or page area repeats
// After the first delay, repeats come every 50 ms until the button is released.
constexpr UINT RepeatInterval = 50;

enum class Part { None, ArrowLow, ArrowHigh, PageLow, PageHigh, Thumb };

// `held` is the part pressed with the button down. `heldUnderPointer` says whether the pointer is
// still over that part. `pointerAlong` is the pointer's last coordinate along the bar's length.
struct ScrollBarState {
    int minimum = 0;  // a new control's range is empty, as the platform's is
    int maximum = 0;
    int position = 0;
    Part held = Part::None;
    bool heldUnderPointer = false;
    int trackPosition = 0;  // where the dragged thumb is drawn
    int grabOffset = 0;     // pointer distance from the thumb's start when it was grabbed
    int pointerAlong = 0;
};

// The bar's layout along its length.
struct Layout {
    int length = 0;
    int thickness = 0;
    // Each arrow is a square as wide as the bar is thick, but never more than half the length, so
    // both arrows always fit.
    int arrow = 0;
    int trackStart = 0;
    int trackEnd = 0;
    int thumbSize = 0;  // 0: no thumb
    int thumbStart = 0;
};

bool IsVertical(HWND bar) {
    return (WindowStyle(bar) & SBS_VERT) != 0;
}

// With a 100-pixel bar 16 thick, range 0 to 100 and position 50: the arrows are 16, the track runs
// from 16 to 84 (68 pixels), the thumb is 16, and it starts at 16 + 50 * (68 - 16) / 100 = 42.
Layout LayoutOf(HWND bar, const ScrollBarState& state, int position) {
    RECT client{};
    GetClientRect(bar, &client);
    Layout layout;
    const bool vertical = IsVertical(bar);
    layout.length = vertical ? client.bottom : client.right;
    layout.thickness = vertical ? client.right : client.bottom;
    layout.arrow = std::min(layout.thickness, layout.length / 2);
    layout.trackStart = layout.arrow;
    layout.trackEnd = layout.length - layout.arrow;
    const int track = layout.trackEnd - layout.trackStart;
    // There is a thumb only when the range is not empty and the track is at least 8 pixels long;
    // otherwise thumbSize stays 0.
    if (state.maximum > state.minimum && track >= 8) {
        layout.thumbSize = std::min(layout.thickness, track);
        // The arithmetic uses long long, so a range spanning most of int cannot overflow when
        // multiplied by the track length.
        const long long span = static_cast<long long>(state.maximum) - state.minimum;
        layout.thumbStart = layout.trackStart + static_cast<int>((static_cast<long long>(position) - state.minimum) *
                                                                 (track - layout.thumbSize) / span);
    }
    return layout;
}

RECT AlongRect(HWND bar, const Layout& layout, int start, int end) {
    if (IsVertical(bar)) {
        return RECT{0, start, layout.thickness, end};
    }
    return RECT{start, 0, end, layout.thickness};
}

// If maximum is below minimum, the upper bound becomes minimum, so every position clamps to
// minimum.
int Clamp(const ScrollBarState& state, long long position) {
    return static_cast<int>(std::clamp<long long>(position, state.minimum, std::max(state.minimum, state.maximum)));
}

// Without a thumb, a point on the track counts as no part, so clicks there are ignored.
Part PartAt(const Layout& layout, int along) {
    if (along < layout.trackStart) {
        return Part::ArrowLow;
    }
    if (along >= layout.trackEnd) {
        return Part::ArrowHigh;
    }
    if (layout.thumbSize == 0) {
        return Part::None;
    }
    if (along < layout.thumbStart) {
        return Part::PageLow;
    }
    return along < layout.thumbStart + layout.thumbSize ? Part::Thumb : Part::PageHigh;
}

void Report(HWND bar, WORD code, int position = 0) {
    HWND parent = GetParent(bar);
    if (parent == nullptr) {
        return;
    }
    // Only the low 16 bits of the position fit in the message, beside the code.
    SendMessageA(parent, IsVertical(bar) ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(code, static_cast<WORD>(position & 0xFFFF)), reinterpret_cast<LPARAM>(bar));
}

// The thumb and no part map to SB_ENDSCROLL, so the repeat timer never steps for them.
WORD CodeOfPart(Part part) {
    switch (part) {
        case Part::ArrowLow:
            return SB_LINELEFT;
        case Part::ArrowHigh:
            return SB_LINERIGHT;
        case Part::PageLow:
            return SB_PAGELEFT;
        case Part::PageHigh:
            return SB_PAGERIGHT;
        default:
            return SB_ENDSCROLL;
    }
}

// ---- painting -------------------------------------------------------------------------------

LRESULT OnPaint(HWND bar, ScrollBarState& state, WPARAM, LPARAM) {
    std::shared_ptr<Surface> pixels = WindowPixels(bar);
    // Only 32-bit surfaces are drawn on. The window is validated in every case.
    if (pixels != nullptr && pixels->bitsPerPixel == 32) {
        const bool dragging = state.held == Part::Thumb;
        // While the thumb is dragged, it is drawn at the tracked position rather than the
        // committed one.
        const Layout layout = LayoutOf(bar, state, dragging ? state.trackPosition : state.position);
        const bool vertical = IsVertical(bar);
        // The arrows look enabled only when the window is enabled and the range is not empty.
        const bool enabled = IsWindowEnabled(bar) && state.maximum > state.minimum;
        look::Dither(*pixels, AlongRect(bar, layout, layout.trackStart, layout.trackEnd), look::Highlight);
        // A pressed page area is darkened only while the pointer stays over it.
        if (state.heldUnderPointer && state.held == Part::PageLow) {
            look::Dither(*pixels, AlongRect(bar, layout, layout.trackStart, layout.thumbStart), look::DarkShadow);
        } else if (state.heldUnderPointer && state.held == Part::PageHigh) {
            look::Dither(*pixels, AlongRect(bar, layout, layout.thumbStart + layout.thumbSize, layout.trackEnd),
                         look::DarkShadow);
        }
        look::ScrollArrow(*pixels, AlongRect(bar, layout, 0, layout.arrow),
                          vertical ? look::Arrow::Up : look::Arrow::Left,
                          state.heldUnderPointer && state.held == Part::ArrowLow, enabled);
        look::ScrollArrow(*pixels, AlongRect(bar, layout, layout.trackEnd, layout.length),
                          vertical ? look::Arrow::Down : look::Arrow::Right,
                          state.heldUnderPointer && state.held == Part::ArrowHigh, enabled);
        // A disabled bar shows the track and arrows but no thumb.
        if (layout.thumbSize > 0 && IsWindowEnabled(bar)) {
            RECT thumb = AlongRect(bar, layout, layout.thumbStart, layout.thumbStart + layout.thumbSize);
            look::Fill(*pixels, thumb, look::Face);
            look::RaisedEdge(*pixels, thumb);
            if (FocusWindow() == bar) {
                look::FocusRect(*pixels, look::Inset(thumb, 3));
            }
        }
    }
    ValidateWindow(bar);
    return 0;
}

// ---- what the user does ---------------------------------------------------------------------

int AlongOf(HWND bar, LPARAM lParam) {
    // Picks the pointer's y for a vertical bar and its x otherwise.
    POINT at = PointerPoint(lParam);
    return IsVertical(bar) ? at.y : at.x;
}

bool PointerOverHeldPart(HWND bar, const ScrollBarState& state) {
    // Uses the layout at the committed position, which is where the thumb is drawn while no drag
    // is under way.
    return PartAt(LayoutOf(bar, state, state.position), state.pointerAlong) == state.held;
}

// The inverse of LayoutOf, rounded to the nearest position. With the 100-pixel example (travel 52,
// range 100), a thumb at 42 gives offset 26 and (26 * 100 + 26) / 52 = 50.
int PositionForThumbAt(HWND bar, const ScrollBarState& state, int thumbStart) {
    const Layout layout = LayoutOf(bar, state, state.position);
    const int travel = (layout.trackEnd - layout.trackStart) - layout.thumbSize;
    // With no room to travel or no thumb, every thumb position maps to minimum.
    if (travel <= 0 || layout.thumbSize == 0) {
        return state.minimum;
    }
    const long long span = static_cast<long long>(state.maximum) - state.minimum;
    const long long offset = std::clamp(thumbStart - layout.trackStart, 0, travel);
    return Clamp(state, state.minimum + (offset * span + travel / 2) / travel);
}

void Release(HWND bar, ScrollBarState& state) {
    // Stops the repeat, gives up the capture if this bar holds it, and repaints the part as
    // released.
    KillTimer(bar, RepeatTimer);
    if (CaptureWindow() == bar) {
        ReleaseCaptureWindow();
    }
    state.held = Part::None;
    state.heldUnderPointer = false;
    InvalidateWindow(bar, false);
}

LRESULT OnButtonDown(HWND bar, ScrollBarState& state, WPARAM, LPARAM lParam) {
    // The bar takes the focus only if it has WS_TABSTOP. Clicks on a bar with an empty range are
    // then ignored.
    if ((WindowStyle(bar) & WS_TABSTOP) != 0) {
        SetFocusWindow(bar);
    }
    if (state.maximum <= state.minimum) {
        return 0;
    }
    state.pointerAlong = AlongOf(bar, lParam);
    const Layout layout = LayoutOf(bar, state, state.position);
    const Part part = PartAt(layout, state.pointerAlong);
    if (part == Part::None) {
        return 0;
    }
    // Capturing the pointer keeps moves and the release coming here even outside the bar.
    SetCaptureWindow(bar);
    state.held = part;
    state.heldUnderPointer = true;
    InvalidateWindow(bar, false);
    // Grabbing the thumb reports nothing until it moves. `grabOffset` keeps the thumb from jumping
    // under the pointer.
    if (part == Part::Thumb) {
        state.trackPosition = state.position;
        state.grabOffset = state.pointerAlong - layout.thumbStart;
        return 0;
    }
    // Arrows and page areas report one step at once, then repeat after the first delay.
    Report(bar, CodeOfPart(part));
    // The parent handles the report synchronously and may destroy the bar, so the timer is set
    // only if the window still exists.
    if (IsWindow(bar)) {
        SetTimer(bar, RepeatTimer, FirstRepeatDelay, nullptr);
    }
    return 0;
}

LRESULT OnPointerMove(HWND bar, ScrollBarState& state, WPARAM, LPARAM lParam) {
    if (state.held == Part::None) {
        return 0;
    }
    state.pointerAlong = AlongOf(bar, lParam);
    // For arrows and page areas a move only changes whether the part looks pressed.
    if (state.held != Part::Thumb) {
        bool over = PointerOverHeldPart(bar, state);
        if (over != state.heldUnderPointer) {
            state.heldUnderPointer = over;
            InvalidateWindow(bar, false);
        }
        return 0;
    }
    const int position = PositionForThumbAt(bar, state, state.pointerAlong - state.grabOffset);
    // SB_THUMBTRACK goes out only when the mapped position changes, not on every pixel of
    // movement.
    if (position != state.trackPosition) {
        state.trackPosition = position;
        InvalidateWindow(bar, false);
        Report(bar, SB_THUMBTRACK, position);
    }
    return 0;
}

LRESULT OnButtonUp(HWND bar, ScrollBarState& state, WPARAM, LPARAM) {
    if (state.held == Part::None) {
        return 0;
    }
    // Whether the thumb was held must be read before Release clears `held`.
    const bool thumb = state.held == Part::Thumb;
    const int position = state.trackPosition;
    Release(bar, state);
    if (thumb) {
        Report(bar, SB_THUMBPOSITION, position);
    }
    // The bar is checked again because the SB_THUMBPOSITION handler may have destroyed it.
    if (IsWindow(bar)) {
        Report(bar, SB_ENDSCROLL);
    }
    return 0;
}

LRESULT OnTimer(HWND bar, ScrollBarState& state, WPARAM id, LPARAM) {
    if (id != RepeatTimer) {
        return 0;
    }
    // Nothing repeats once the part is released or when the thumb is held, and the timer is
    // stopped.
    if (state.held == Part::None || state.held == Part::Thumb) {
        KillTimer(bar, RepeatTimer);
        return 0;
    }
    state.heldUnderPointer = PointerOverHeldPart(bar, state);
    // Holding the button with the pointer moved off the part pauses the repeat without stopping
    // it. Moving back resumes it.
    if (state.heldUnderPointer) {
        Report(bar, CodeOfPart(state.held));
    }
    if (IsWindow(bar)) {
        // Each tick resets the timer to the shorter interval, so only the first repeat waits the
        // long delay.
        SetTimer(bar, RepeatTimer, RepeatInterval, nullptr);
        InvalidateWindow(bar, false);
    }
    return 0;
}

// Left and Up share the low step, and Right and Down the high step, whichever way the bar runs.
bool KeyCode(WPARAM key, WORD& code) {
    switch (key) {
        case VK_LEFT:
        case VK_UP:
            code = SB_LINELEFT;
            return true;
        case VK_RIGHT:
        case VK_DOWN:
            code = SB_LINERIGHT;
            return true;
        case VK_PRIOR:
            code = SB_PAGELEFT;
            return true;
        case VK_NEXT:
            code = SB_PAGERIGHT;
            return true;
        case VK_HOME:
            code = SB_LEFT;
            return true;
        case VK_END:
            code = SB_RIGHT;
            return true;
        default:
            return false;
    }
}

LRESULT OnKeyDown(HWND bar, ScrollBarState&, WPARAM key, LPARAM) {
    WORD code = 0;
    if (KeyCode(key, code)) {
        // Each key press reports its step; the parent applies it.
        Report(bar, code);
    }
    return 0;
}

LRESULT OnKeyUp(HWND bar, ScrollBarState&, WPARAM key, LPARAM) {
    WORD code = 0;
    if (KeyCode(key, code)) {
        // Releasing a recognised key ends the scroll, just as releasing the mouse button does.
        Report(bar, SB_ENDSCROLL);
    }
    return 0;
}

// ---- range and position ---------------------------------------------------------------------

LRESULT OnSetPosition(HWND bar, ScrollBarState& state, WPARAM position, LPARAM redraw) {
    const int previous = state.position;
    // The new position is clamped to the range, and the previous position is returned. The bar
    // repaints only when `redraw` is non-zero.
    state.position = Clamp(state, static_cast<int>(position));
    if (redraw != 0) {
        InvalidateWindow(bar, false);
    }
    return previous;
}

LRESULT OnSetRange(HWND bar, ScrollBarState& state, WPARAM minimum, LPARAM maximum) {
    const int previous = state.position;
    state.minimum = static_cast<int>(minimum);
    state.maximum = static_cast<int>(maximum);
    // The current position is clamped into the new range. The bar always repaints, and the call
    // returns the position it had before.
    state.position = Clamp(state, state.position);
    InvalidateWindow(bar, false);
    return previous;
}

LRESULT OnGetRange(HWND, ScrollBarState& state, WPARAM minimum, LPARAM maximum) {
    // A null out-pointer for either end is skipped.
    if (int* out = reinterpret_cast<int*>(minimum)) {
        *out = state.minimum;
    }
    if (int* out = reinterpret_cast<int*>(maximum)) {
        *out = state.maximum;
    }
    return 0;
}

LRESULT OnFocusChange(HWND bar, ScrollBarState&, WPARAM, LPARAM) {
    InvalidateWindow(bar, false);
    ControlFocusChanged(bar);
    return 0;
}

LRESULT OnGetDialogCode(HWND, ScrollBarState&, WPARAM, LPARAM) {
    // Asks only for arrow keys, which move the bar. Page Up, Page Down, Home and End reach it only
    // when the dialog passes them through.
    return DLGC_WANTARROWS;
}

LRESULT OnGetPosition(HWND, ScrollBarState& state, WPARAM, LPARAM) {
    return state.position;
}

// Range and position reach the bar only through these SBM_ messages; the functions below send
// them.
constexpr ControlMessage<ScrollBarState> ScrollBarMessages[] = {
    {WM_ERASEBKGND, PaintCoversBackground<ScrollBarState>},
    {WM_PAINT, OnPaint},
    {WM_LBUTTONDOWN, OnButtonDown},
    {WM_LBUTTONDBLCLK, OnButtonDown},
    {WM_MOUSEMOVE, OnPointerMove},
    {WM_LBUTTONUP, OnButtonUp},
    {WM_TIMER, OnTimer},
    {WM_KEYDOWN, OnKeyDown},
    {WM_KEYUP, OnKeyUp},
    {WM_SETFOCUS, OnFocusChange},
    {WM_KILLFOCUS, OnFocusChange},
    {WM_GETDLGCODE, OnGetDialogCode},
    {SBM_SETPOS, OnSetPosition},
    {SBM_GETPOS, OnGetPosition},
    {SBM_SETRANGE, OnSetRange},
    {SBM_GETRANGE, OnGetRange},
};

}  // namespace

void RegisterScrollBarClass() {
    // Registers the bar under the class name "SCROLLBAR", the name the functions below check for.
    RegisterSystemClass("SCROLLBAR", ControlProcedure<ScrollBarState, ScrollBarMessages>, 0, nullptr);
}

}  // namespace standin

// Only scroll-bar controls (SB_CTL) have scroll bars in the stand-in; windows' own bars do not
// exist, so those requests fail as for a window without them.
BOOL WINAPI SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw) {
    (void)redraw;
    // Only a SCROLLBAR control addressed as SB_CTL qualifies. A span that does not fit in a signed
    // 32-bit value is refused. `redraw` is ignored because OnSetRange always repaints.
    if (bar != SB_CTL || !standin::IsClass(window, "SCROLLBAR") ||
        static_cast<long long>(maximum) - minimum > 0x7FFFFFFF) {
        return FALSE;
    }
    SendMessageA(window, SBM_SETRANGE, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
    return TRUE;
}

int WINAPI SetScrollPos(HWND window, int bar, int position, BOOL redraw) {
    // Anything but a scroll-bar control gives 0. Otherwise the result is the position before the
    // change.
    if (bar != SB_CTL || !standin::IsClass(window, "SCROLLBAR")) {
        return 0;
    }
    return static_cast<int>(
        SendMessageA(window, SBM_SETPOS, static_cast<WPARAM>(position), static_cast<LPARAM>(redraw)));
}
