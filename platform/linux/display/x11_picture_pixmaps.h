// Copies of 8-bit pictures kept in the X server as pixmaps of the screen's colours: a window
// that draws a picture 1:1 is shown by a copy inside the server, so a picture moved across the
// screen every tick is converted and sent once, not once a tick.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/linux/display/x11_server.h"
#include "platform/linux/drawing/surface_pixels.h"

namespace standin::x11 {

class PicturePixmaps {
public:
    explicit PicturePixmaps(const Server& server) : server_(server) {}
    ~PicturePixmaps();
    PicturePixmaps(const PicturePixmaps&) = delete;
    PicturePixmaps& operator=(const PicturePixmaps&) = delete;

    // The server's copy of the picture a put-off draw keeps, as it stood then; made on first
    // use with `gc`. 0 when it cannot be had (too large, or refused): the caller then writes
    // the draw into the window's memory and sends that instead.
    Pixmap For(const HeldPicture& draw, GC gc);

private:
    // Which picture in which state (every write to its pixels or colours moves the generation
    // on), and the server's copy of it.
    struct Kept {
        std::weak_ptr<const void> picture;
        std::uint64_t generation = 0;
        Pixmap pixmap = 0;  // 0: refused, not tried again
        std::uint64_t lastUsed = 0;
    };
    Pixmap Make(const HeldPicture& draw, int height, GC gc);
    void Free(Kept& kept);

    const Server& server_;
    std::vector<Kept> kept_;
    std::uint64_t uses_ = 0;
};

}  // namespace standin::x11
