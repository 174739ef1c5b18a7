// Presentation: brings changed mirrors over and sends what our windows drew, at most once per
// display refresh, the whole picture only when it must.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

#include "platform/linux/display/x11_mirrors.h"
#include "platform/linux/display/x11_server.h"
#include "platform/linux/system/clock.h"

namespace standin::x11 {

class Presenter {
public:
    Presenter(const Server& server, Clock& clock, Mirrors& mirrors);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // True when a frame went out; otherwise one may be due later (dueAt).
    bool Present();
    std::optional<std::uint64_t> dueAt() const { return dueAt_; }

private:
    bool Needed() const;
    void PushPixels(HWND window, Mirror& mirror);

    const Server& server_;
    Clock& clock_;
    Mirrors& mirrors_;
    GC gc_ = nullptr;
    std::uint64_t nextAllowed_ = 0;
    std::optional<std::uint64_t> dueAt_;
};

}  // namespace standin::x11
