#include "platform/linux/display/x11_picture_pixmaps.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <limits>

#include "platform/linux/display/x11_connection.h"
#include "platform/linux/drawing/pixel_kernels.h"

namespace standin::x11 {

namespace {

// A few pictures are drawn over and over (a frame sheet, a banner); more than this are dropped
// oldest first, so that a saver showing many pictures keeps the server's memory bounded.
constexpr std::size_t MostKept = 8;
// Larger pictures are written into the window instead: the server's copy would cost more
// memory than it saves work.
constexpr std::int64_t MostPixels = std::int64_t{4096} * 4096;

bool SamePicture(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

PicturePixmaps::~PicturePixmaps() {
    for (Kept& kept : kept_) {
        Free(kept);
    }
}

void PicturePixmaps::Free(Kept& kept) {
    if (kept.pixmap != 0) {
        XFreePixmap(server_.display, kept.pixmap);
        kept.pixmap = 0;
    }
}

Pixmap PicturePixmaps::For(const HeldPicture& draw, GC gc) {
    if (draw.pictureIndices == nullptr || draw.pictureColours == nullptr || draw.pictureWidth <= 0) {
        return 0;
    }
    ++uses_;
    // Copies of pictures that are gone are freed first.
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->picture.expired()) {
            Free(*it);
            it = kept_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (SamePicture(it->picture, draw.picture)) {
            if (it->generation == draw.generation) {
                it->lastUsed = uses_;
                return it->pixmap;
            }
            Free(*it);  // the picture changed: its old state is not drawn again
            kept_.erase(it);
            break;
        }
    }
    const std::size_t count = draw.pictureIndices->size();
    const std::size_t width = static_cast<std::size_t>(draw.pictureWidth);
    const std::int64_t height = static_cast<std::int64_t>(count / width);
    Pixmap pixmap = 0;
    if (height > 0 && height <= std::numeric_limits<short>::max() && width <= std::numeric_limits<short>::max() &&
        static_cast<std::int64_t>(width) * height <= MostPixels) {
        pixmap = Make(draw, static_cast<int>(height), gc);
    }
    if (kept_.size() >= MostKept) {
        auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                       [](const Kept& a, const Kept& b) { return a.lastUsed < b.lastUsed; });
        Free(*oldest);
        kept_.erase(oldest);
    }
    kept_.push_back(Kept{draw.picture, draw.generation, pixmap, uses_});
    return pixmap;
}

Pixmap PicturePixmaps::Make(const HeldPicture& draw, int height, GC gc) {
    const int width = draw.pictureWidth;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The same conversion the window's memory gets when the draw is written there.
    kernels::CopyIndexedRows(pixels.data(), static_cast<std::size_t>(width), draw.pictureIndices->data(),
                             static_cast<std::size_t>(width), width, height, draw.pictureColours->data(), false);
    XImage* image = XCreateImage(server_.display, server_.visual, static_cast<unsigned>(server_.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, width * 4);
    if (image == nullptr) {
        return 0;
    }
    Pixmap pixmap = 0;
    {
        // A server short of memory refuses the pixmap; then the window's memory is used.
        ErrorTrap trap(server_.display);
        pixmap = XCreatePixmap(server_.display, server_.root, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), static_cast<unsigned>(server_.depth));
        XPutImage(server_.display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        if (trap.Failed()) {
            XFreePixmap(server_.display, pixmap);
            pixmap = 0;
        }
    }
    image->data = nullptr;  // ours, freed with the vector
    XDestroyImage(image);
    return pixmap;
}

}  // namespace standin::x11
