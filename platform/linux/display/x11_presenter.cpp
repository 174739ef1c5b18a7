#include "platform/linux/display/x11_presenter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace standin::x11 {

namespace {

// A window without a frame whose client pixels cover it exactly.
bool IsBareClient(const WindowView& view, const Surface* pixels, int width, int height) {
    return pixels != nullptr && view.insets.left == 0 && view.insets.top == 0 && view.insets.right == 0 &&
           view.insets.bottom == 0 && pixels->bitsPerPixel == 32 && pixels->width == width &&
           pixels->height == height && pixels->HoldsPixels();
}

// The one colour every pixel of `piece` has, if they all have one. Reading stops at the first
// pixel that differs, so a picture costs next to nothing to ask about.
std::optional<std::uint32_t> OneColour(const std::uint32_t* pixels, int width, const DirtyRect& piece) {
    const std::uint32_t colour = pixels[static_cast<std::size_t>(piece.top) * static_cast<std::size_t>(width) +
                                        static_cast<std::size_t>(piece.left)];
    for (int row = piece.top; row < piece.bottom; ++row) {
        const std::uint32_t* line = pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        for (int column = piece.left; column < piece.right; ++column) {
            if (line[column] != colour) {
                return std::nullopt;
            }
        }
    }
    return colour;
}

}  // namespace

Presenter::Presenter(const Server& server, Clock& clock, Mirrors& mirrors, SharedPixels* shared)
    : server_(server), clock_(clock), mirrors_(mirrors), shared_(shared), pictures_(server) {}

Presenter::~Presenter() {
    if (gc_ != nullptr) {
        XFreeGC(server_.display, gc_);
    }
}

bool Presenter::Needed() const {
    for (const auto& [handle, mirror] : mirrors_.all()) {
        if (mirror.changed || (mirror.mapped && (mirror.wholeDamage || TreeDrawn(handle)))) {
            return true;
        }
    }
    return false;
}

bool Presenter::Present() {
    PresentDecision decision = DecidePresent(Needed(), clock_.Now(), nextAllowed_);
    dueAt_ = decision.dueAt;  // WaitForInput wakes up for it
    nextAllowed_ = decision.nextAllowed;
    if (!decision.now) {
        return false;
    }
    // Owners first, so that a dialog can name its owner's X window.
    std::vector<HWND> order = TopLevelWindowsBottomFirst();
    for (const auto& [handle, mirror] : mirrors_.all()) {
        if (std::find(order.begin(), order.end(), handle) == order.end()) {
            order.push_back(handle);
        }
    }
    for (HWND handle : order) {
        Mirror* mirror = mirrors_.Find(handle);
        if (mirror != nullptr && mirror->changed) {
            mirrors_.Sync(handle, *mirror);
        }
    }
    for (HWND handle : order) {
        if (Mirror* mirror = mirrors_.Find(handle)) {
            PushPixels(handle, *mirror);
        }
    }
    WaitUntilSharedPixelsRead();
    return true;
}

// The server reads the shared puts' pixels from the windows' own memory, which the next tick
// draws into: it must have read them before then, or a frame could tear. One round trip
// answers for every put of the frame, whichever windows they were for; without one, the
// requests only need to leave.
void Presenter::WaitUntilSharedPixelsRead() {
    bool waiting = false;
    for (const auto& [handle, mirror] : mirrors_.all()) {
        waiting = waiting || (mirror.image != nullptr && mirror.image->borrowed() && mirror.image->busy());
    }
    if (!waiting) {
        XFlush(server_.display);
        return;
    }
    XSync(server_.display, False);
    for (auto& [handle, mirror] : mirrors_.all()) {
        if (mirror.image != nullptr && mirror.image->shared()) {
            mirror.image->Completed();
        }
    }
}

void Presenter::EnsureGc(Drawable drawable) {
    if (gc_ == nullptr) {
        XGCValues values{};
        values.graphics_exposures = False;
        gc_ = XCreateGC(server_.display, drawable, GCGraphicsExposures, &values);
    }
}

bool Presenter::PushShared(HWND window, Mirror& mirror, const Surface& pixels, int width, int height) {
    // Where the pixels lie, not what they show: asking must not write draws put off.
    const std::uint32_t* memory = pixels.xrgb.Unsettled();
    XShmSegmentInfo* segment = shared_ != nullptr && !sharedRefused_ ? shared_->SegmentOf(memory) : nullptr;
    if (segment == nullptr) {
        return false;
    }
    if (mirror.image == nullptr || !mirror.image->borrowed() || mirror.image->data() != memory ||
        mirror.image->width() != width || mirror.image->height() != height) {
        mirror.image = Image::Over(server_.display, server_.visual, server_.depth, width, height, *segment);
        mirror.wholeDamage = true;
        if (mirror.image == nullptr) {
            sharedRefused_ = true;
            return false;
        }
    }
    EnsureGc(mirror.xwindow);
    DamageList areas(DirtyRect{0, 0, width, height});
    if (mirror.wholeDamage) {
        TakeTreeDrawing(window);
        mirror.wholeDamage = false;
    } else {
        areas = TakeClientDrawing(window);
        if (areas.Empty()) {
            return true;
        }
    }
    SendAreas(mirror, pixels, areas);
    return true;  // the frame's end waits until the server has read what was put
}

void Presenter::SendAreas(Mirror& mirror, const Surface& pixels, const DamageList& areas) {
    const std::uint32_t* memory = pixels.xrgb.Unsettled();  // SendShown settles what it sends from
    SendShown(
        pixels.xrgb, areas, [&](const HeldPicture& entry) { return pictures_.For(entry, gc_); },
        [&](const DirtyRect& piece) {
            // What a moving picture leaves behind is most often one colour (the black it was
            // cleared to): a fill sends no pixels, and the server reads no memory of ours.
            // Known without reading memory the server, not we, touched last.
            std::optional<std::uint32_t> colour = pixels.KnownColourOf(piece);
            if (!colour) {
                colour = OneColour(memory, pixels.width, piece);
            }
            if (colour) {
                XSetForeground(server_.display, gc_, *colour);
                XFillRectangle(server_.display, mirror.xwindow, gc_, piece.left, piece.top,
                               static_cast<unsigned>(piece.right - piece.left),
                               static_cast<unsigned>(piece.bottom - piece.top));
                return;
            }
            mirror.image->Put(mirror.xwindow, gc_, piece.left, piece.top, piece.right - piece.left,
                              piece.bottom - piece.top);
        },
        [&](Pixmap copy, const HeldPicture& entry, const DirtyRect& part) {
            XCopyArea(server_.display, copy, mirror.xwindow, gc_, entry.sourceX + (part.left - entry.area.left),
                      entry.sourceY + (part.top - entry.area.top), static_cast<unsigned>(part.right - part.left),
                      static_cast<unsigned>(part.bottom - part.top), part.left, part.top);
        });
}

void Presenter::PushPixels(HWND window, Mirror& mirror) {
    std::optional<WindowView> view = ViewWindow(window);
    if (!view || !mirror.mapped || mirror.xwindow == 0) {
        return;
    }
    int width = std::max<int>(view->rect.right - view->rect.left, 0);
    int height = std::max<int>(view->rect.bottom - view->rect.top, 0);
    if (width == 0 || height == 0) {
        TakeTreeDrawing(window);
        return;
    }
    std::shared_ptr<Surface> pixels = ClientPixels(window);
    const bool bare = IsBareClient(*view, pixels.get(), width, height) && !HasVisibleChildren(window);
    if (bare && PushShared(window, mirror, *pixels, width, height)) {
        return;
    }
    if (mirror.image == nullptr || mirror.image->borrowed() || mirror.image->width() != width ||
        mirror.image->height() != height) {
        // An image over the window's own pixels cannot take a composed picture.
        mirror.image = Image::Make(server_.display, server_.visual, server_.depth, width, height, server_.sharedMemory);
        mirror.wholeDamage = true;
        if (mirror.image == nullptr) {
            return;
        }
    }
    EnsureGc(mirror.xwindow);
    bool whole = mirror.wholeDamage;
    if (!whole && HasVisibleChildren(window)) {
        whole = TreeDrawn(window);  // children sit on top of the window's own pixels
    }
    if (whole) {
        TakeTreeDrawing(window);
        if (bare) {
            // The client pixels are the whole picture: no full-size copy to compose them into.
            mirror.image->Store(*pixels, 0, 0, 0, 0, width, height);
        } else {
            Surface composed = ComposeWindowPicture(window);
            mirror.image->Store(composed, 0, 0, 0, 0, width, height);
        }
        mirror.image->Put(mirror.xwindow, gc_, 0, 0, width, height);
        mirror.wholeDamage = false;
        return;
    }
    const DamageList drawn = TakeClientDrawing(window);
    if (pixels == nullptr) {
        return;
    }
    // Every area is stored before any is put: a store waits for the server to finish reading
    // the last put, and that wait is one round trip, not one per area.
    const int x = view->insets.left;
    const int y = view->insets.top;
    for (const DirtyRect& area : drawn) {
        mirror.image->Store(*pixels, area.left, area.top, x + area.left, y + area.top, area.right - area.left,
                            area.bottom - area.top);
    }
    for (const DirtyRect& area : drawn) {
        mirror.image->Put(mirror.xwindow, gc_, x + area.left, y + area.top, area.right - area.left,
                          area.bottom - area.top);
    }
}

}  // namespace standin::x11
