/*
 * Builds screen images from the windows' pixel surfaces. ComposeScreen makes a screen-sized
 * surface and passes it to ComposeWindows. ComposeWindows draws each top-level window's frame with
 * DrawFrame, then its client area and visible descendants with ComposeTree. ComposeWindow does the
 * same for one window on a surface of that window's size. ComposeTree copies each client surface
 * through CopyClient and narrows the clip at every level, so a child never paints outside its
 * parent's client area. All of them read the shared window table and the active window from
 * WindowManager() and never write into the windows' own pixels.
 */
#include "platform/linux/window/screen_composer.h"

#include <algorithm>
#include <cstring>

#include "platform/linux/drawing/text.h"
#include "platform/linux/window/classic_look.h"
#include "platform/linux/window/display.h"
#include "platform/linux/window/window_internals.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

namespace {

// Endpoints of the caption gradient for the active window; the two below are the endpoints for an
// inactive one.
constexpr std::uint32_t CaptionLeft = 0x000080;
constexpr std::uint32_t CaptionRight = 0x1084D0;
constexpr std::uint32_t InactiveCaptionLeft = 0x808080;
constexpr std::uint32_t InactiveCaptionRight = 0xB5B5B5;

// The result is inverted when the rectangles do not overlap, so callers test it with Empty before
// using it.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// Moves each 8-bit channel of a toward b by numerator/denominator, using integer division;
// channels 0 and 200 at 50/100 give 100. A denominator below one is treated as one.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int numerator, int denominator) {
    auto channel = [&](int shift) {
        int ca = static_cast<int>((a >> shift) & 0xFF);
        int cb = static_cast<int>((b >> shift) & 0xFF);
        return static_cast<std::uint32_t>(ca + (cb - ca) * numerator / std::max(denominator, 1)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// Copies a window's client pixels to the screen at `origin`, within `clip`.
void CopyClient(Surface& screen, const Surface& pixels, POINT origin, const RECT& clip) {
    // The client pixels as a screen rectangle, cut to the clip and to the screen so the row copies
    // below stay inside both surfaces. Surfaces that are not 32 bits per pixel are skipped.
    RECT area{origin.x, origin.y, origin.x + pixels.width, origin.y + pixels.height};
    RECT box = Intersect(Intersect(area, clip), RECT{0, 0, screen.width, screen.height});
    if (Empty(box) || pixels.bitsPerPixel != 32) {
        return;
    }
    screen.MarkDirty(box.left, box.top, box.right, box.bottom);
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint32_t* from =
            pixels.xrgb.data() + static_cast<std::size_t>(y - origin.y) * pixels.width + (box.left - origin.x);
        std::memcpy(screen.xrgb.data() + static_cast<std::size_t>(y) * screen.width + box.left, from,
                    static_cast<std::size_t>(box.right - box.left) * sizeof(std::uint32_t));
    }
}

// The classic raised frame and caption bar of a top-level window.
void DrawFrame(Surface& screen, const Window& window, bool active) {
    const RECT& outer = window.rect;
    RECT all{0, 0, screen.width, screen.height};
    // A window with no left and no top inset, such as any child, gets no frame at all.
    if (window.insets.left == 0 && window.insets.top == 0) {
        return;
    }
    look::Fill(screen, outer, look::Face);
    // A frame at least two pixels wide gets the two-step raised bevel; a one-pixel border gets a
    // single dark line.
    if (window.insets.left >= 2) {
        look::Bevel(screen, outer, look::Face, look::DarkShadow);
        look::Bevel(screen, look::Inset(outer, 1), look::Highlight, look::Shadow);
    } else {
        look::Frame(screen, outer, look::DarkShadow);
    }
    if ((window.style & WS_CAPTION) != WS_CAPTION) {
        return;
    }
    int frame = window.insets.left;
    // The bar fills the caption inset inside the frame and stops one row above the client area.
    RECT bar{outer.left + frame, outer.top + frame, outer.right - frame, outer.top + window.insets.top - 1};
    int width = bar.right - bar.left;
    std::uint32_t left = active ? CaptionLeft : InactiveCaptionLeft;
    std::uint32_t right = active ? CaptionRight : InactiveCaptionRight;
    // One column per pixel, each filled with the colour x/width of the way along the gradient.
    for (int x = 0; x < width; ++x) {
        look::Fill(screen, RECT{bar.left + x, bar.top, bar.left + x + 1, bar.bottom}, Blend(left, right, x, width));
    }
    text::TextStyle style{11, true};
    // Centres the title line vertically in the bar; the text starts three pixels from the bar's
    // left edge.
    int top = bar.top + (bar.bottom - bar.top - text::LineHeight(style)) / 2;
    text::DrawTextLine(screen, Intersect(bar, all), bar.left + 3, top, window.title, look::Highlight, style);
}

// Draws a window's client pixels, then its visible children in ChildrenOf order, so later children
// cover earlier ones. If the client area lies wholly outside the clip, this window and all its
// descendants are skipped; otherwise each child is clipped to the visible part of this client
// area. Children sit relative to the parent's client origin: a child at (10, 5) under origin (103,
// 71) starts at (113, 76), plus its own insets.
void ComposeTree(Surface& screen, const Window& window, POINT clientOrigin, const RECT& clip) {
    RECT clientArea{clientOrigin.x, clientOrigin.y, clientOrigin.x + window.ClientWidth(),
                    clientOrigin.y + window.ClientHeight()};
    RECT inside = Intersect(clientArea, clip);
    if (Empty(inside)) {
        return;
    }
    CopyClient(screen, *window.pixels, clientOrigin, inside);
    for (Window* child : WindowManager().windows.ChildrenOf(window.handle)) {
        if (!child->visible) {
            continue;
        }
        POINT childOrigin{clientOrigin.x + child->rect.left + child->insets.left,
                          clientOrigin.y + child->rect.top + child->insets.top};
        ComposeTree(screen, *child, childOrigin, inside);
    }
}

}  // namespace

void ComposeWindows(Surface& screen) {
    RECT all{0, 0, screen.width, screen.height};
    // Children whose parent is not in the window table are drawn first. They are placed at their
    // own rect, with the whole screen as the clip.
    for (Window* window : WindowManager().windows.All()) {
        if (window->IsChild() && window->visible && WindowManager().windows.Find(window->parent) == nullptr) {
            POINT origin{window->rect.left, window->rect.top};
            ComposeTree(screen, *window, origin, all);
        }
    }
    // Top-level windows are drawn in the order TopLevelByZOrder gives, so later ones cover earlier
    // ones. Only focus.active gets the active caption.
    for (Window* top : WindowManager().windows.TopLevelByZOrder()) {
        if (!top->visible) {
            continue;
        }
        DrawFrame(screen, *top, top->handle == WindowManager().focus.active);
        POINT origin{top->rect.left + top->insets.left, top->rect.top + top->insets.top};
        ComposeTree(screen, *top, origin, all);
    }
}

Surface ComposeWindow(HWND handle) {
    Window* window = WindowManager().windows.Find(handle);
    if (window == nullptr) {
        return Surface{};
    }
    // A negative size becomes an empty surface.
    int width = std::max<int>(window->rect.right - window->rect.left, 0);
    int height = std::max<int>(window->rect.bottom - window->rect.top, 0);
    Surface out = Surface::MakeXrgb(width, height);
    RECT all{0, 0, width, height};
    // DrawFrame draws at window.rect, so the frame is drawn from a copy whose rect starts at (0,
    // 0). The real window still drives ComposeTree, which places everything from the origin it is
    // given.
    Window shifted = *window;  // the frame drawn at the surface's origin
    shifted.rect = all;
    DrawFrame(out, shifted, handle == WindowManager().focus.active);
    ComposeTree(out, *window, POINT{window->insets.left, window->insets.top}, all);
    return out;
}

// A fresh surface is made on every call; nothing carries over between compositions.
Surface ComposeScreen() {
    Surface screen = Surface::MakeXrgb(CurrentDisplay().ScreenWidth(), CurrentDisplay().ScreenHeight());
    ComposeWindows(screen);
    return screen;
}

}  // namespace standin
