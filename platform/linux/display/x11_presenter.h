// Presentation: brings changed mirrors over and sends what our windows drew, at most once per
// display refresh, the whole picture only when it must.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

#include "platform/linux/display/x11_mirrors.h"
#include "platform/linux/display/x11_picture_pixmaps.h"
#include "platform/linux/display/x11_server.h"
#include "platform/linux/display/x11_shared_pixels.h"
#include "platform/linux/system/clock.h"

namespace standin::x11 {

class Presenter {
public:
    // `shared`: where window pixels live in shared memory; null without MIT-SHM.
    Presenter(const Server& server, Clock& clock, Mirrors& mirrors, SharedPixels* shared);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // True when a frame went out; otherwise one may be due later (dueAt).
    bool Present();
    std::optional<std::uint64_t> dueAt() const { return dueAt_; }

private:
    bool Needed() const;
    void PushPixels(HWND window, Mirror& mirror);
    // Sends a window's own pixels straight from the shared memory they live in; false when
    // they do not live there (or the server's pixel layout differs), to be copied instead.
    bool PushShared(HWND window, Mirror& mirror, const Surface& pixels, int width, int height);
    // Sends `areas` of a window whose pixels live in shared memory: what it drew from
    // pictures and put off comes from the server's copies of them, the rest from its memory.
    void SendAreas(Mirror& mirror, const Surface& pixels, const DamageList& areas);
    void EnsureGc(Drawable drawable);
    void WaitUntilSharedPixelsRead();

    const Server& server_;
    Clock& clock_;
    Mirrors& mirrors_;
    SharedPixels* shared_;
    bool sharedRefused_ = false;  // the server's layout is not XRGB: copy instead
    GC gc_ = nullptr;
    PicturePixmaps pictures_;
    std::uint64_t nextAllowed_ = 0;
    std::optional<std::uint64_t> dueAt_;
};

}  // namespace standin::x11
