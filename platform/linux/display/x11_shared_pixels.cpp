/*
 * Keeps window pixels in System V shared-memory segments the X server has attached, keyed by each
 * buffer's first pixel so SegmentOf can find a buffer's segment. Allocate creates, maps and
 * attaches a segment. Release detaches it from the server and waits for that before unmapping it
 * here. Disconnect detaches every segment from the server in one round trip and drops the display,
 * so later releases only unmap locally.
 */
#include "platform/linux/display/x11_shared_pixels.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

#include "platform/linux/display/x11_connection.h"

namespace standin::x11 {

SharedPixels::~SharedPixels() {
    Disconnect();
}

std::uint32_t* SharedPixels::Allocate(std::size_t count) {
    // No connection, or a count whose byte size would overflow size_t, gives null rather than a
    // segment.
    if (display_ == nullptr || count > SIZE_MAX / sizeof(std::uint32_t)) {
        return nullptr;
    }
    auto info = std::make_unique<XShmSegmentInfo>();
    // At least one byte, so a count of zero still gets a segment.
    info->shmid = shmget(IPC_PRIVATE, std::max<std::size_t>(count * sizeof(std::uint32_t), 1), IPC_CREAT | 0600);
    if (info->shmid < 0) {
        return nullptr;
    }
    void* address = shmat(info->shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(info->shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    info->shmaddr = static_cast<char*>(address);
    // The server only reads these pixels.
    info->readOnly = True;
    bool attached = false;
    {
        // A server that cannot reach the segment refuses the attachment.
        ErrorTrap trap(display_);
        attached = XShmAttach(display_, info.get()) != 0 && !trap.Failed();
    }
    // Marked for removal now: it goes away by itself once both sides have let go.
    shmctl(info->shmid, IPC_RMID, nullptr);
    if (!attached) {
        // Removal is already marked, so unmapping here frees the segment.
        shmdt(info->shmaddr);
        return nullptr;
    }
    auto* pixels = reinterpret_cast<std::uint32_t*>(info->shmaddr);
    segments_.emplace(pixels, std::move(info));
    return pixels;
}

bool SharedPixels::Release(std::uint32_t* pixels) {
    auto found = segments_.find(pixels);
    if (found == segments_.end()) {
        return false;
    }
    if (display_ != nullptr) {
        XShmDetach(display_, found->second.get());
        XSync(display_, False);  // the server has let go before the memory does
    }
    shmdt(found->second->shmaddr);
    segments_.erase(found);
    return true;
}

XShmSegmentInfo* SharedPixels::SegmentOf(const std::uint32_t* pixels) {
    auto found = segments_.find(pixels);
    return found == segments_.end() ? nullptr : found->second.get();
}

void SharedPixels::Disconnect() {
    if (display_ == nullptr) {
        return;
    }
    for (auto& [pixels, info] : segments_) {
        XShmDetach(display_, info.get());
    }
    // One round trip covers every detach above.
    XSync(display_, False);
    display_ = nullptr;
}

}  // namespace standin::x11
