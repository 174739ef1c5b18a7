#include "platform/linux/display/x11_grabs.h"

#include <time.h>

#include <cstdio>

namespace standin::x11 {

namespace {

// Real time on a real server.
constexpr std::uint64_t GrabPatience = 1000;
constexpr long GrabRetryNanoseconds = 20'000'000;

}  // namespace

bool GrabKeyboardAndPointer(::Display* display, ::Window window, Cursor cursor, Clock& clock) {
    XSync(display, False);
    bool keyboard = false;
    bool pointer = false;
    std::uint64_t giveUp = clock.Now() + GrabPatience;
    for (;;) {
        // Someone else may hold a grab for a moment (a menu, a key still held down).
        keyboard =
            keyboard || XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        pointer = pointer || XGrabPointer(display, window, False, GrabbedPointerEvents, GrabModeAsync, GrabModeAsync,
                                          None, cursor, CurrentTime) == GrabSuccess;
        if ((keyboard && pointer) || clock.Now() >= giveUp) {
            break;
        }
        timespec pause{0, GrabRetryNanoseconds};
        nanosleep(&pause, nullptr);
    }
    if (!keyboard || !pointer) {
        std::fprintf(stderr, "glimmerkins: could not grab the %s; running without\n",
                     !keyboard && !pointer ? "keyboard and the pointer" : (!keyboard ? "keyboard" : "pointer"));
    }
    return keyboard || pointer;
}

void UngrabKeyboardAndPointer(::Display* display) {
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
}

}  // namespace standin::x11
