// BUTTON: push buttons (with the bold frame of the default one) and group boxes.
#include "platform/linux/controls/control_common.h"
#include "platform/linux/controls/control_procedure.h"
#include "platform/linux/controls/controls.h"
#include "platform/linux/window/classic_look.h"

namespace standin {

namespace {

// State kept for each BUTTON window. A mouse press and the Space key can each set pressed, and
// releasing either one clears it.
struct ButtonState {
    bool tracking = false;  // the left button went down on it and is still held
    bool pressed = false;   // drawn pushed in: tracking with the pointer over it, or Space held
    // Set only by a Space press on this button, and cleared when the focus leaves, so a Space
    // released after the focus moved here never clicks.
    bool spaceDown = false;
};

// Group boxes share the class but take no input; the press, key and BM_CLICK handlers check this,
// so a group box is never pressed or clicked.
bool IsGroupBoxWindow(HWND button) {
    return (WindowStyle(button) & BS_TYPEMASK) == BS_GROUPBOX;
}

// Each state change asks for a repaint through WM_PAINT instead of drawing directly.
void Redraw(HWND button) {
    InvalidateWindow(button, false);
}

// The click itself: the parent hears BN_CLICKED. The window may be gone afterwards.
void Click(HWND button) {
    if (IsWindowEnabled(button)) {
        // A disabled button swallows the click. Every caller makes Click its last use of the
        // button, because the window may be gone.
        NotifyParent(button, BN_CLICKED);
    }
}

// The default frame follows the button's own style, which the dialog manager switches as the
// focus moves (BM_SETSTYLE); the focus alone does not draw it.
bool HasDefaultStyle(HWND button) {
    return (WindowStyle(button) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

void PaintPushButton(HWND button, Surface& pixels, const ButtonState& state) {
    RECT box = look::SurfaceRect(pixels);
    look::Fill(pixels, box, look::Face);
    if (HasDefaultStyle(button)) {
        // The default button gets a one-pixel dark frame, and the 3D edge is drawn one pixel
        // further in on each side.
        look::Frame(pixels, box, look::DarkShadow);
        box = look::Inset(box, 1);
    }
    if (state.pressed) {
        look::PressedEdge(pixels, box);
    } else {
        look::RaisedEdge(pixels, box);
    }
    RECT label = look::Inset(box, 2);
    if (state.pressed) {
        // A pressed label moves one pixel right and one pixel down, so the text sinks with the
        // face.
        label = RECT{label.left + 1, label.top + 1, label.right + 1, label.bottom + 1};
    }
    const std::string text = WindowText(button);
    if (IsWindowEnabled(button)) {
        look::DrawLabel(pixels, label, text, look::TextColour, look::Align::Center);
    } else {
        look::DrawDisabledLabel(pixels, label, text, look::Align::Center);
    }
    // The dotted rectangle lies just inside the raised edge, frame or no frame.
    if (FocusWindow() == button) {
        look::FocusRect(pixels, look::Inset(box, 2));
    }
}

void PaintGroupBox(HWND button, Surface& pixels) {
    RECT box = look::SurfaceRect(pixels);
    look::Fill(pixels, box, look::Face);
    const text::TextStyle font = look::DialogFont();
    const int lineHeight = text::LineHeight(font);
    // The etched frame starts half a line down, so its top edge runs through the middle of the
    // caption; with a line height of 13 it starts at y 6.
    look::EtchedFrame(pixels, RECT{0, lineHeight / 2, box.right, box.bottom});
    const std::string text = WindowText(button);
    if (!text.empty()) {
        const int width = text::MeasureWidth(text, font);
        // Face colour behind the caption cuts a gap into the frame's top edge, about 2 pixels
        // wider than the text on each side.
        look::Fill(pixels, RECT{6, 0, 6 + width + 4, lineHeight}, look::Face);
        RECT label{8, 0, 8 + width + 1, lineHeight};
        if (IsWindowEnabled(button)) {
            look::DrawLabel(pixels, label, text, look::TextColour, look::Align::Left);
        } else {
            look::DrawDisabledLabel(pixels, label, text, look::Align::Left);
        }
    }
}

LRESULT OnPaint(HWND button, ButtonState& state, WPARAM, LPARAM) {
    if (std::shared_ptr<Surface> pixels = WindowPixels(button)) {
        if (IsGroupBoxWindow(button)) {
            PaintGroupBox(button, *pixels);
        } else {
            PaintPushButton(button, *pixels, state);
        }
    }
    // Validated even when there was no surface to draw on, so the paint request is still cleared.
    ValidateWindow(button);
    return 0;
}

LRESULT OnButtonDown(HWND button, ButtonState& state, WPARAM, LPARAM) {
    if (IsGroupBoxWindow(button)) {
        return 0;
    }
    // The capture keeps WM_MOUSEMOVE and WM_LBUTTONUP coming here after the pointer leaves, so the
    // button can pop out and back in and decide the click on release.
    SetFocusWindow(button);
    SetCaptureWindow(button);
    state.tracking = true;
    state.pressed = true;
    Redraw(button);
    return 0;
}

LRESULT OnPointerMove(HWND button, ButtonState& state, WPARAM, LPARAM lParam) {
    // A redraw happens only when the pointer crosses the edge; movement on the same side changes
    // nothing.
    if (state.tracking && state.pressed != PointInside(button, lParam)) {
        state.pressed = !state.pressed;
        Redraw(button);
    }
    return 0;
}

LRESULT OnButtonUp(HWND button, ButtonState& state, WPARAM, LPARAM lParam) {
    if (!state.tracking) {
        return 0;
    }
    state.tracking = false;
    state.pressed = false;
    // The capture is released only while this button still holds it, so a capture another window
    // took in the meantime is left alone.
    if (CaptureWindow() == button) {
        ReleaseCaptureWindow();
    }
    Redraw(button);
    // Letting go outside the button cancels the click.
    if (PointInside(button, lParam)) {
        Click(button);
    }
    return 0;
}

LRESULT OnKeyDown(HWND button, ButtonState& state, WPARAM key, LPARAM) {
    if (key == VK_SPACE && !IsGroupBoxWindow(button)) {
        state.spaceDown = true;
        state.pressed = true;
        Redraw(button);
    }
    return 0;
}

LRESULT OnKeyUp(HWND button, ButtonState& state, WPARAM key, LPARAM) {
    if (key == VK_SPACE && state.spaceDown) {
        state.spaceDown = false;
        state.pressed = false;
        Redraw(button);
        Click(button);
    }
    return 0;
}

LRESULT OnSetFocus(HWND button, ButtonState&, WPARAM, LPARAM) {
    // Both focus handlers redraw because the focus rectangle is drawn only for the focused button.
    Redraw(button);
    ControlFocusChanged(button);
    return 0;
}

LRESULT OnKillFocus(HWND button, ButtonState& state, WPARAM, LPARAM) {
    state.spaceDown = false;
    // A Space press is dropped without a click, while a mouse press still being tracked keeps the
    // look it had.
    state.pressed = state.tracking && state.pressed;
    Redraw(button);
    ControlFocusChanged(button);
    return 0;
}

// BM_CLICK: as if the user pressed and released the left button over it.
LRESULT OnClickMessage(HWND button, ButtonState&, WPARAM, LPARAM) {
    if (IsGroupBoxWindow(button) || !IsWindowEnabled(button)) {
        return 0;
    }
    // The focus moves before the click, as it would on a real press.
    SetFocusWindow(button);
    Click(button);
    return 0;
}

LRESULT OnGetDialogCode(HWND button, ButtonState&, WPARAM, LPARAM) {
    if (IsGroupBoxWindow(button)) {
        return DLGC_STATIC;
    }
    // This answer lets the dialog manager tell the default push button from the others.
    return DLGC_BUTTON | (HasDefaultStyle(button) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

// BM_SETSTYLE: only the button's type changes; other style bits in wParam are ignored.
LRESULT OnSetStyle(HWND button, ButtonState&, WPARAM style, LPARAM redraw) {
    // With WS_TABSTOP | BS_DEFPUSHBUTTON and a wParam of BS_PUSHBUTTON, only the type field
    // changes, from 1 to 0. The default frame is dropped and every other bit is kept.
    const DWORD kept = WindowStyle(button) & ~static_cast<DWORD>(BS_TYPEMASK);
    SetWindowStyleDirect(button, kept | (static_cast<DWORD>(style) & BS_TYPEMASK));
    if (redraw != 0) {
        Redraw(button);
    }
    return 0;
}

LRESULT OnSetText(HWND button, ButtonState&, WPARAM wParam, LPARAM lParam) {
    LRESULT result = DefWindowProcA(button, WM_SETTEXT, wParam, lParam);
    Redraw(button);
    return result;
}

// A double click maps to the press handler, so a quick second click presses again instead of being
// lost.
constexpr ControlMessage<ButtonState> ButtonMessages[] = {
    {WM_ERASEBKGND, PaintCoversBackground<ButtonState>},
    {WM_PAINT, OnPaint},
    {WM_LBUTTONDOWN, OnButtonDown},
    {WM_LBUTTONDBLCLK, OnButtonDown},
    {WM_MOUSEMOVE, OnPointerMove},
    {WM_LBUTTONUP, OnButtonUp},
    {WM_KEYDOWN, OnKeyDown},
    {WM_KEYUP, OnKeyUp},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {BM_CLICK, OnClickMessage},
    {WM_GETDLGCODE, OnGetDialogCode},
    {BM_SETSTYLE, OnSetStyle},
    {WM_SETTEXT, OnSetText},
};

}  // namespace

void RegisterButtonClass() {
    RegisterSystemClass("BUTTON", ControlProcedure<ButtonState, ButtonMessages>, 0, nullptr);
}

}  // namespace standin
