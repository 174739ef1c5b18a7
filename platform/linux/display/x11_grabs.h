// Taking the keyboard and the pointer for the full-screen saver, keeping them, and giving
// them back. Never waits: a grab another program holds is tried again at a time the display
// waits for (retryAt).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

#include "platform/linux/display/x11_server.h"
#include "platform/linux/system/clock.h"

namespace standin::x11 {

constexpr unsigned GrabbedPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

class Grabs {
public:
    Grabs(const Server& server, Clock& clock) : server_(server), clock_(clock) {}

    // From now on both are wanted for `window` (which the server shows); tried at once.
    void Want(::Window window, Cursor cursor, bool locking);
    // Given back; no longer wanted.
    void Release();
    // The server ended them (their window stopped being shown): wanted again from now. A
    // locking run that held them keeps trying for as long as it runs.
    void Lost();
    // Tries again when due. False when a locking run has waited too long: it must not start.
    bool RetryIfDue(Cursor cursor, bool locking);

    std::optional<std::uint64_t> retryAt() const { return retryAt_; }
    bool wanted() const { return window_ != 0; }
    bool held() const { return keyboard_ && pointer_; }
    bool pointerHeld() const { return pointer_; }
    // What another program holds, for messages: "keyboard", "pointer" or both.
    const char* Missing() const;

private:
    void TryOnce(Cursor cursor);
    void Decide(bool locking);

    const Server& server_;
    Clock& clock_;
    ::Window window_ = 0;
    bool keyboard_ = false;
    bool pointer_ = false;
    std::uint64_t wantedSince_ = 0;
    std::optional<std::uint64_t> retryAt_;
    bool heldBefore_ = false;
    bool refused_ = false;
    bool noted_ = false;
};

}  // namespace standin::x11
