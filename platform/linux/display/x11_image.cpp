#include "platform/linux/display/x11_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/linux/display/x11_connection.h"

namespace standin::x11 {

namespace {

XImage* MakeSharedImage(::Display* display, Visual* visual, int depth, int width, int height, XShmSegmentInfo& info) {
    XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &info,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) {
        return nullptr;
    }
    const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    info.shmid = shmget(IPC_PRIVATE, std::max<std::size_t>(size, 1), IPC_CREAT | 0600);
    if (info.shmid < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    void* address = shmat(info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(info.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return nullptr;
    }
    info.shmaddr = static_cast<char*>(address);
    info.readOnly = True;
    image->data = info.shmaddr;
    bool attached = false;
    {
        // A server that cannot reach the segment refuses the attachment.
        ErrorTrap trap(display);
        attached = XShmAttach(display, &info) != 0 && !trap.Failed();
    }
    // Marked for removal now: it goes away by itself once both sides have let go, even if
    // this process ends without tidying up.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(info.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

XImage* MakePlainImage(::Display* display, Visual* visual, int depth, int width, int height) {
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) {
        return nullptr;
    }
    const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    image->data = static_cast<char*>(std::calloc(std::max<std::size_t>(size, 1), 1));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

// A small area goes through the connection even when the server could read it from shared
// memory: the library has copied it by the time the call returns, so nothing need wait for the
// server to read it, and a round trip (both processes waking once more) costs more than
// copying this much twice. Bitmap Bounce's frame leaves a strip of a few thousand pixels
// behind it each tick.
constexpr std::int64_t SharedPutPixels = 16384;

}  // namespace

std::unique_ptr<Image> Image::Make(::Display* display, Visual* visual, int depth, int width, int height,
                                   bool tryShared) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The image keeps a pointer to its segment's record: the record lives on the heap, as
    // long as the image.
    auto info = std::make_unique<XShmSegmentInfo>();
    if (tryShared) {
        if (XImage* image = MakeSharedImage(display, visual, depth, width, height, *info)) {
            return std::unique_ptr<Image>(new Image(display, image, std::move(info)));
        }
    }
    if (XImage* image = MakePlainImage(display, visual, depth, width, height)) {
        return std::unique_ptr<Image>(new Image(display, image, nullptr));
    }
    return nullptr;
}

std::unique_ptr<Image> Image::Over(::Display* display, Visual* visual, int depth, int width, int height,
                                   XShmSegmentInfo& segment) {
    XImage* image =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, segment.shmaddr, &segment,
                        static_cast<unsigned>(std::max(width, 1)), static_cast<unsigned>(std::max(height, 1)));
    if (image == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Image> over(new Image(display, image, nullptr));
    over->borrowed_ = &segment;
    const PixelFormat& format = over->format_;
    if (format.bitsPerPixel != 32 || !format.lsbFirst || format.redMask != 0x00FF0000u ||
        format.greenMask != 0x0000FF00u || format.blueMask != 0x000000FFu ||
        image->bytes_per_line != image->width * 4) {
        return nullptr;
    }
    return over;
}

Image::Image(::Display* display, XImage* image, std::unique_ptr<XShmSegmentInfo> segment)
    : display_(display), image_(image), segment_(std::move(segment)) {
    format_.bitsPerPixel = image->bits_per_pixel;
    format_.redMask = static_cast<std::uint32_t>(image->red_mask);
    format_.greenMask = static_cast<std::uint32_t>(image->green_mask);
    format_.blueMask = static_cast<std::uint32_t>(image->blue_mask);
    format_.lsbFirst = image->byte_order == LSBFirst;
}

Image::~Image() {
    if (borrowed_ != nullptr) {
        WaitUntilRead();
        image_->data = nullptr;  // the pixels stay their owner's
    } else if (segment_ != nullptr) {
        WaitUntilRead();
        XShmDetach(display_, segment_.get());
        XSync(display_, False);
        shmdt(segment_->shmaddr);
        image_->data = nullptr;  // not ours to free: it was the segment
    }
    XDestroyImage(image_);
}

void Image::WaitUntilRead() {
    if (busy_) {
        // The server handles requests in order: once it has answered this round trip, it has
        // finished reading the segment for every put sent before.
        XSync(display_, False);
        busy_ = false;
    }
}

void Image::Store(const Surface& from, int fromX, int fromY, int toX, int toY, int width, int height) {
    if (borrowed_ != nullptr || from.bitsPerPixel != 32 || !format_.Supported()) {
        return;
    }
    // Clip to both pictures so that a caller's slip never reads or writes outside them.
    if (fromX < 0 || fromY < 0 || toX < 0 || toY < 0) {
        return;
    }
    width = std::min({width, from.width - fromX, image_->width - toX});
    height = std::min({height, from.height - fromY, image_->height - toY});
    if (width <= 0 || height <= 0) {
        return;
    }
    WaitUntilRead();
    const int bytesPerPixel = format_.bitsPerPixel / 8;
    if (fromX == 0 && toX == 0 && width == from.width && width == image_->width &&
        image_->bytes_per_line == width * bytesPerPixel &&
        static_cast<std::int64_t>(width) * height <= std::numeric_limits<int>::max()) {
        // Whole rows of both are contiguous: one run, which the library copies with
        // streaming stores when it is long (a full-screen picture).
        ConvertRow(
            format_, from.xrgb.data() + static_cast<std::size_t>(fromY) * from.width,
            reinterpret_cast<std::uint8_t*>(image_->data) + static_cast<std::size_t>(toY) * image_->bytes_per_line,
            width * height);
        return;
    }
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* source = from.xrgb.data() + static_cast<std::size_t>(fromY + row) * from.width + fromX;
        auto* target = reinterpret_cast<std::uint8_t*>(image_->data) +
                       static_cast<std::size_t>(toY + row) * image_->bytes_per_line +
                       static_cast<std::size_t>(toX) * bytesPerPixel;
        ConvertRow(format_, source, target, width);
    }
}

void Image::Put(Drawable drawable, GC gc, int x, int y, int width, int height) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = std::min(width, image_->width - x);
    height = std::min(height, image_->height - y);
    if (width <= 0 || height <= 0) {
        return;
    }
    if (shared() && static_cast<std::int64_t>(width) * height >= SharedPutPixels) {
        // An image over a window's own pixels is followed by a round trip at the frame's end,
        // which answers for it: a completion event as well would only wake us a second time.
        // An image of our own is written again only at the next store, and the event spares
        // that store a round trip.
        lastPutSerial_ = NextRequest(display_);
        XShmPutImage(display_, drawable, gc, image_, x, y, x, y, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), borrowed() ? False : True);
        busy_ = true;
        return;
    }
    XPutImage(display_, drawable, gc, image_, x, y, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

}  // namespace standin::x11
