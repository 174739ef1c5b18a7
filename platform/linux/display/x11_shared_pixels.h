// Window pixels in shared-memory segments the X server has attached (MIT-SHM): a window
// surface drawn there is shown by a put straight from its own pixels, with no copy in between.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/linux/drawing/surface.h"

namespace standin::x11 {

class SharedPixels : public PixelStore {
public:
    explicit SharedPixels(::Display* display) : display_(display) {}
    ~SharedPixels() override;
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    std::uint32_t* Allocate(std::size_t count) override;
    bool Release(std::uint32_t* pixels) override;
    // The presenter shows a window's put-off picture draws from copies in the server.
    bool ShowsPictures() const override { return true; }

    // The segment that holds `pixels` (its first pixel), or null.
    XShmSegmentInfo* SegmentOf(const std::uint32_t* pixels);
    // The connection closes: the server lets go of every segment, and what is released later
    // only leaves this process.
    void Disconnect();

private:
    ::Display* display_;
    std::map<const std::uint32_t*, std::unique_ptr<XShmSegmentInfo>> segments_;
};

}  // namespace standin::x11
