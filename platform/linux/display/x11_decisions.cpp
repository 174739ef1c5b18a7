/*
 * Pure decisions for the X11 display: mirror kinds, frame timing, outcomes of server
 * notifications, focus filtering, grab retries and the restacking check. Every function works only
 * on the values passed in and on X constants, with no server call. DeferredWork is the one piece
 * with state: two queues filled during event handling and drained through Next afterwards.
 */
#include "platform/linux/display/x11_decisions.h"

#include <X11/X.h>

#include <algorithm>
#include <iterator>

namespace standin::x11 {

namespace {

// A handle above this, or zero, is no X window number: AsXId refuses 0x20000000.
constexpr std::uintptr_t LargestXId = 0x1FFFFFFF;

}  // namespace

bool AsXId(HWND window, XId& xwindow) {
    auto value = reinterpret_cast<std::uintptr_t>(window);
    if (value == 0 || value > LargestXId) {
        return false;
    }
    xwindow = static_cast<XId>(value);
    return true;
}

HWND AsHandle(XId xwindow) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(xwindow));
}

// A top-level window covers the screen when its rectangle reaches every edge or beyond:
// {0,0,1920,1080} on a 1920 by 1080 screen does. It becomes FullScreen only if it is also topmost.
std::optional<MirrorKind> MirrorKindOf(const WindowView& window, int screenWidth, int screenHeight) {
    switch (window.place) {
        case WindowPlace::InOurWindow:
            return std::nullopt;
        case WindowPlace::InForeignWindow: {
            XId host = 0;
            return AsXId(window.parent, host) ? std::optional(MirrorKind::Preview) : std::nullopt;
        }
        case WindowPlace::TopLevel:
            break;
    }
    const RECT& r = window.rect;
    bool coversScreen = r.left <= 0 && r.top <= 0 && r.right >= screenWidth && r.bottom >= screenHeight;
    if (window.topmost && coversScreen) {
        return MirrorKind::FullScreen;
    }
    if (!window.captioned && window.owner != nullptr) {
        return MirrorKind::Popup;  // a drop-down list: placed exactly, like a menu
    }
    return MirrorKind::Dialog;
}

// When nothing is needed, nextAllowed stays as it was, so a change after a quiet spell goes out at
// once. With nextAllowed 110, a change at 100 waits until 110; a change at 110 is sent and the
// next frame is allowed at 126.
PresentDecision DecidePresent(bool needed, std::uint64_t now, std::uint64_t nextAllowed) {
    if (!needed) {
        return PresentDecision{false, std::nullopt, nextAllowed};
    }
    if (now < nextAllowed) {
        return PresentDecision{false, nextAllowed, nextAllowed};
    }
    return PresentDecision{true, std::nullopt, now + FrameInterval};
}

std::optional<std::uint64_t> WakeUpAt(std::optional<std::uint64_t> deadline, std::optional<std::uint64_t> presentDue) {
    if (presentDue && (!deadline || *presentDue < *deadline)) {
        return presentDue;
    }
    return deadline;
}

// Deadline 105 with a frame due at 100: 105 is within 100 + 8, so the caller wakes at 105 and the
// frame goes then. Deadline 120 wakes it at 100.
std::optional<std::uint64_t> CallerWakeUpAt(std::optional<std::uint64_t> deadline,
                                            std::optional<std::uint64_t> presentDue) {
    if (presentDue && deadline && *deadline <= *presentDue + FrameWaitsForDeadline) {
        return deadline;
    }
    return WakeUpAt(deadline, presentDue);
}

// A mirror without an X window (0) never counts as gone, even when `gone` is 0.
DestroyOutcome AfterServerDestroy(const MirrorPlace& mirror, XId gone) {
    DestroyOutcome outcome;
    outcome.xwindowGone = mirror.xwindow != 0 && mirror.xwindow == gone;
    outcome.endWindow = mirror.kind == MirrorKind::Preview && (mirror.xparent == gone || outcome.xwindowGone);
    return outcome;
}

std::optional<RECT> PreviewSizeAfterConfigure(const MirrorPlace& mirror, XId configured, int width, int height) {
    if (mirror.kind != MirrorKind::Preview || mirror.xparent != configured) {
        return std::nullopt;
    }
    return RECT{0, 0, width, height};
}

// The owner lookup is a linear search of the list. An owner missing from the list ends the walk,
// and the step limit ends it on an owner cycle. `raised` itself is never returned.
std::vector<HWND> OwnedToRaiseAbove(HWND raised, const std::vector<std::pair<HWND, HWND>>& bottomFirst) {
    auto ownerOf = [&](HWND window) -> HWND {
        for (const auto& [handle, owner] : bottomFirst) {
            if (handle == window) {
                return owner;
            }
        }
        return nullptr;
    };
    std::vector<HWND> owned;
    for (const auto& [handle, owner] : bottomFirst) {
        // Bounded walk up the owner chain: a chain never holds more windows than the list.
        HWND at = owner;
        for (std::size_t step = 0; at != nullptr && at != raised && step < bottomFirst.size(); ++step) {
            at = ownerOf(at);
        }
        if (at == raised && handle != raised) {
            owned.push_back(handle);
        }
    }
    return owned;
}

// The size is kept, with a negative one taken as zero: {10,10,110,60} seen at (30,40) becomes
// {30,40,130,90}; the same origin gives none.
std::optional<RECT> FollowMove(const RECT& placed, POINT onServer) {
    if (onServer.x == placed.left && onServer.y == placed.top) {
        return std::nullopt;
    }
    int width = std::max<int>(placed.right - placed.left, 0);
    int height = std::max<int>(placed.bottom - placed.top, 0);
    return RECT{onServer.x, onServer.y, onServer.x + width, onServer.y + height};
}

bool FocusInCounts(int mode, int detail) {
    return mode == NotifyNormal && detail != NotifyInferior && detail != NotifyPointer;
}

bool FocusOutCounts(int mode, int detail) {
    return (mode == NotifyNormal || mode == NotifyWhileGrabbed) && detail != NotifyInferior && detail != NotifyPointer;
}

bool FocusWentToAnotherProgram(XId focus, XId root, bool focusIsOurs) {
    return focus != None && focus != PointerRoot && focus != root && !focusIsOurs;
}

void DeferredWork::Forget(HWND window) {
    toEnd_.erase(std::remove(toEnd_.begin(), toEnd_.end(), window), toEnd_.end());
    toPlace_.erase(
        std::remove_if(toPlace_.begin(), toPlace_.end(), [window](const auto& entry) { return entry.first == window; }),
        toPlace_.end());
}

// Places leave from the front in the order asked; ends leave from the back, last asked first.
std::optional<DeferredWork::Step> DeferredWork::Next() {
    if (!toPlace_.empty()) {
        auto [window, rect] = toPlace_.front();
        toPlace_.erase(toPlace_.begin());
        return Step{Step::What::Place, window, rect};
    }
    if (!toEnd_.empty()) {
        HWND window = toEnd_.back();
        toEnd_.pop_back();
        return Step{Step::What::End, window, RECT{}};
    }
    return std::nullopt;
}

// `waited` is zero when the clock reads earlier than `wantedSince`. A locking run refuses only if
// it never held both grabs; once it has held them it retries every 50 forever. A plain run with
// `wantedSince` 0, `now` 1200 and `noted` false retries at 1700 and asks for the note, which a
// later call with `noted` true does not ask again.
GrabDecision DecideGrab(bool locking, bool held, bool heldBefore, std::uint64_t now, std::uint64_t wantedSince,
                        bool noted) {
    using Next = GrabDecision::Next;
    if (held) {
        return {Next::Done, 0, false};
    }
    std::uint64_t waited = now >= wantedSince ? now - wantedSince : 0;
    if (locking) {
        if (waited >= LockGrabPatience && !heldBefore) {
            return {Next::RefuseToLock, 0, false};
        }
        return {Next::RetryLater, now + GrabRetryInterval, false};
    }
    if (waited >= PlainGrabPatience) {
        return {Next::RetryLater, now + PlainGrabRetryInterval, !noted};
    }
    return {Next::RetryLater, now + GrabRetryInterval, false};
}

// Only entries after ours in the bottom-first list lie above it; our own windows and unviewable
// ones are ignored.
bool OtherWindowAbove(const std::vector<StackedWindow>& bottomFirst, XId fullScreen) {
    auto ours = std::find_if(bottomFirst.begin(), bottomFirst.end(),
                             [fullScreen](const StackedWindow& window) { return window.xwindow == fullScreen; });
    if (ours == bottomFirst.end()) {
        return false;
    }
    return std::any_of(std::next(ours), bottomFirst.end(),
                       [](const StackedWindow& window) { return window.viewable && !window.ours; });
}

}  // namespace standin::x11
