// A window's picture on its way to the X server: an XImage in a shared-memory segment when
// the server can read one (MIT-SHM), in ordinary memory sent through the connection when it
// cannot. It keeps the last pixels shown, so only changed parts are written and sent.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

#include "platform/linux/display/x11_pixels.h"
#include "platform/linux/drawing/surface.h"

namespace standin::x11 {

class Image {
public:
    // Null when even ordinary memory cannot be had for the size.
    static std::unique_ptr<Image> Make(::Display* display, Visual* visual, int depth, int width, int height,
                                       bool tryShared);
    // An image over a segment that stays someone else's (a window's own pixels): puts send
    // straight from it. Null when the server's pixel layout is not the surfaces' XRGB.
    static std::unique_ptr<Image> Over(::Display* display, Visual* visual, int depth, int width, int height,
                                       XShmSegmentInfo& segment);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return image_->width; }
    int height() const { return image_->height; }
    bool shared() const { return segment_ != nullptr || borrowed_ != nullptr; }
    bool borrowed() const { return borrowed_ != nullptr; }
    const void* data() const { return image_->data; }
    ShmSeg segment() const {
        return segment_ != nullptr ? segment_->shmseg : (borrowed_ != nullptr ? borrowed_->shmseg : 0);
    }
    const PixelFormat& format() const { return format_; }

    // Converts a block of `from` (a 32-bit surface) into the image at (toX, toY). First
    // waits until the server has read what was last sent from shared memory.
    void Store(const Surface& from, int fromX, int fromY, int toX, int toY, int width, int height);
    // Sends a block of the image to the same place in `drawable`.
    void Put(Drawable drawable, GC gc, int x, int y, int width, int height);
    // The server has read every put sent so far from shared memory (a round trip made since).
    void Completed() { busy_ = false; }
    // A completion event for a put from this image's memory: the server has read every put up
    // to the request numbered `serial`, which may not yet be the last one sent.
    void ReadUpTo(unsigned long serial) {
        if (serial >= lastPutSerial_) {
            busy_ = false;
        }
    }
    bool busy() const { return busy_; }
    // Waits until the server has read what was last sent from shared memory.
    void WaitUntilRead();

private:
    Image(::Display* display, XImage* image, std::unique_ptr<XShmSegmentInfo> segment);

    ::Display* display_;
    XImage* image_;
    std::unique_ptr<XShmSegmentInfo> segment_;  // null for an image in ordinary memory
    XShmSegmentInfo* borrowed_ = nullptr;       // the segment of an image over another's pixels
    PixelFormat format_;
    bool busy_ = false;
    unsigned long lastPutSerial_ = 0;  // the request number of the last put from shared memory
};

}  // namespace standin::x11
