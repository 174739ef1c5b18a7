/*
 * Holds one window's wish for the keyboard and pointer grabs. Want and RetryIfDue each make one
 * non-blocking attempt and hand the result to DecideGrab, which says whether to stop, retry at
 * retryAt_, or refuse to lock; the display waits for retryAt_. Lost restarts the wait clock
 * without ungrabbing.
 */
#include "platform/linux/display/x11_grabs.h"

#include <cstdio>

#include "platform/linux/display/x11_decisions.h"

namespace standin::x11 {

void Grabs::Want(::Window window, Cursor cursor, bool locking) {
    window_ = window;
    // Both are cleared so Want always asks the server afresh, even for the same window.
    keyboard_ = pointer_ = false;
    wantedSince_ = clock_.Now();
    noted_ = false;
    TryOnce(cursor);
    Decide(locking);
}

void Grabs::Release() {
    if (keyboard_) {
        XUngrabKeyboard(server_.display, CurrentTime);
    }
    if (pointer_) {
        XUngrabPointer(server_.display, CurrentTime);
    }
    window_ = 0;
    keyboard_ = pointer_ = false;
    retryAt_.reset();
}

void Grabs::Lost() {
    if (window_ == 0) {
        return;
    }
    keyboard_ = pointer_ = false;
    wantedSince_ = clock_.Now();
    // Due at once, so the next RetryIfDue tries again immediately.
    retryAt_ = wantedSince_;
}

bool Grabs::RetryIfDue(Cursor cursor, bool locking) {
    if (window_ != 0 && retryAt_ && clock_.Now() >= *retryAt_) {
        TryOnce(cursor);
        Decide(locking);
    }
    // refused_ is never cleared, so after one refusal every later call returns false.
    return !refused_;
}

void Grabs::TryOnce(Cursor cursor) {
    // The window must be shown on the server before it can be grabbed.
    XSync(server_.display, False);
    // A grab already held is not asked for again: with the keyboard held and the pointer taken by
    // another program, only XGrabPointer repeats.
    keyboard_ = keyboard_ || XGrabKeyboard(server_.display, window_, False, GrabModeAsync, GrabModeAsync,
                                           CurrentTime) == GrabSuccess;
    pointer_ = pointer_ || XGrabPointer(server_.display, window_, False, GrabbedPointerEvents, GrabModeAsync,
                                        GrabModeAsync, None, cursor, CurrentTime) == GrabSuccess;
}

void Grabs::Decide(bool locking) {
    // Remembers having held both at any time since construction; Release does not clear it.
    heldBefore_ = heldBefore_ || held();
    GrabDecision decision = DecideGrab(locking, held(), heldBefore_, clock_.Now(), wantedSince_, noted_);
    retryAt_.reset();
    switch (decision.next) {
        case GrabDecision::Next::Done:
            break;
        case GrabDecision::Next::RetryLater:
            retryAt_ = decision.retryAt;
            break;
        case GrabDecision::Next::RefuseToLock:
            refused_ = true;
            break;
    }
    if (decision.noteRunningWithout) {
        noted_ = true;
        std::fprintf(stderr, "glimmerkins: could not grab the %s; running without\n", Missing());
    }
}

const char* Grabs::Missing() const {
    if (!keyboard_ && !pointer_) {
        return "keyboard and the pointer";
    }
    return !keyboard_ ? "keyboard" : (!pointer_ ? "pointer" : "");
}

}  // namespace standin::x11
