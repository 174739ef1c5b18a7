// STATIC: left, right or centred text (wrapped at word boundaries) and pictures.
#include "platform/linux/controls/control_common.h"
#include "platform/linux/controls/control_procedure.h"
#include "platform/linux/drawing/blit.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/window/classic_look.h"

namespace standin {

namespace {

// Per-window state kept by ControlProcedure: the bitmap given by STM_SETIMAGE, which painting and
// STM_GETIMAGE read. The control never deletes it here; OnSetImage returns the previous bitmap to
// the caller instead.
struct StaticState {
    HBITMAP picture = nullptr;
};

// The style is masked with SS_TYPEMASK so that each type is compared as a whole value rather than
// as separate bits. Without the mask, a centred control with other style bits set would not match
// SS_CENTER.
DWORD StaticType(HWND control) {
    return WindowStyle(control) & SS_TYPEMASK;
}

// Grey text marks a disabled control. The default case covers SS_LEFT and every type not listed,
// so they all wrap left-aligned.
void PaintText(HWND control, Surface& pixels) {
    const std::string text = WindowText(control);
    const RECT box = look::SurfaceRect(pixels);
    const std::uint32_t colour = IsWindowEnabled(control) ? look::TextColour : look::GrayTextColour;
    switch (StaticType(control)) {
        case SS_CENTER:
            look::DrawWrappedText(pixels, box, text, colour, look::Align::Center);
            break;
        case SS_RIGHT:
            look::DrawWrappedText(pixels, box, text, colour, look::Align::Right);
            break;
        // No wrapping here: the text is drawn as one line from the top-left corner, and whatever
        // lies past the right edge is lost.
        case SS_LEFTNOWORDWRAP:
            text::DrawTextLine(pixels, box, 0, 0, text, colour, look::DialogFont());
            break;
        default:
            look::DrawWrappedText(pixels, box, text, colour, look::Align::Left);
            break;
    }
}

// The picture is copied at its own size to the top-left corner, with no scaling. A null bitmap, or
// one with no surface, draws nothing, so only the face fill shows.
void PaintPicture(const StaticState& state, Surface& pixels) {
    std::shared_ptr<Surface> picture = state.picture != nullptr ? SurfaceOfBitmap(state.picture) : nullptr;
    if (picture != nullptr) {
        CopySurface(pixels, 0, 0, picture->width, picture->height, *picture, 0, 0, picture->width, picture->height);
    }
}

// The whole surface is filled with the face colour first, so the text or picture is drawn over a
// clean background. ValidateWindow runs even when the window has no pixels.
LRESULT OnPaint(HWND control, StaticState& state, WPARAM, LPARAM) {
    if (std::shared_ptr<Surface> pixels = WindowPixels(control)) {
        look::Fill(*pixels, look::SurfaceRect(*pixels), look::Face);
        if (StaticType(control) == SS_BITMAP) {
            PaintPicture(state, *pixels);
        } else {
            PaintText(control, *pixels);
        }
    }
    ValidateWindow(control);
    return 0;
}

// A picture control takes the size of its picture, as the platform's does.
LRESULT OnSetImage(HWND control, StaticState& state, WPARAM type, LPARAM image) {
    // Other image types, and controls that are not SS_BITMAP, get 0 and their state stays
    // unchanged.
    if (type != IMAGE_BITMAP || StaticType(control) != SS_BITMAP) {
        return 0;
    }
    HBITMAP previous = state.picture;
    // The new bitmap is stored before the resize and the repaint, so the next WM_PAINT draws it.
    // The old one is handed back as the result.
    state.picture = reinterpret_cast<HBITMAP>(image);
    std::shared_ptr<Surface> picture = state.picture != nullptr ? SurfaceOfBitmap(state.picture) : nullptr;
    RECT rect{};
    // The control keeps its position and takes the picture's pixel size; for example, a 32×16
    // bitmap makes the control 32×16. A null bitmap leaves the size as it was.
    if (picture != nullptr && WindowRect(control, rect)) {
        MoveWindowTo(control, rect.left, rect.top, picture->width, picture->height);
    }
    InvalidateWindow(control, false);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT OnSetText(HWND control, StaticState&, WPARAM wParam, LPARAM lParam) {
    // The default procedure stores the text, and the repaint then shows it with the current
    // alignment.
    LRESULT result = DefWindowProcA(control, WM_SETTEXT, wParam, lParam);
    InvalidateWindow(control, false);
    return result;
}

LRESULT OnGetImage(HWND, StaticState& state, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(state.picture);
}

LRESULT OnGetDialogCode(HWND, StaticState&, WPARAM, LPARAM) {
    return DLGC_STATIC;
}

// Messages not in this table go to ControlProcedure's other handling. Erasing is left to
// PaintCoversBackground because OnPaint fills the whole surface anyway.
constexpr ControlMessage<StaticState> StaticMessages[] = {
    {WM_ERASEBKGND, PaintCoversBackground<StaticState>},
    {WM_PAINT, OnPaint},
    {STM_SETIMAGE, OnSetImage},
    {STM_GETIMAGE, OnGetImage},
    {WM_SETTEXT, OnSetText},
    {WM_GETDLGCODE, OnGetDialogCode},
};

}  // namespace

// The class is registered with no extra window bytes and no background brush.
void RegisterStaticClass() {
    RegisterSystemClass("STATIC", ControlProcedure<StaticState, StaticMessages>, 0, nullptr);
}

}  // namespace standin
