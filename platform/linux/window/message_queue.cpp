/*
 * Keeps posted messages in arrival order and hands out the first one a filter passes, either
 * removing it or only peeking. The quit request is held apart as a flag and an exit code rather
 * than as a queued message. MakeMessage stamps each message with the clock and the pointer
 * position at the moment it is made.
 */
#include "platform/linux/window/message_queue.h"

#include <algorithm>

#include "platform/linux/system/clock.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

bool MessageFilter::MatchesNumber(UINT message) const {
    // A range of 0 to 0 passes every number. Any other range passes only numbers inside it, so
    // first greater than last passes nothing.
    if (first == 0 && last == 0) {
        return true;
    }
    return message >= first && message <= last;
}

bool MessageFilter::Matches(const MSG& msg) const {
    if (window != nullptr && msg.hwnd != window) {
        return false;
    }
    return MatchesNumber(msg.message);
}

void MessageQueue::Post(const MSG& msg) {
    posted_.push_back(msg);
}

std::optional<MSG> MessageQueue::Take(const MessageFilter& filter, bool remove) {
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        if (filter.Matches(*it)) {
            MSG found = *it;
            if (remove) {
                // The iterator is not used after erase, because the copy in `found` is returned
                // straight away.
                posted_.erase(it);
            }
            return found;
        }
    }
    return std::nullopt;
}

void MessageQueue::DropMessagesOf(HWND window) {
    posted_.erase(
        std::remove_if(posted_.begin(), posted_.end(), [window](const MSG& msg) { return msg.hwnd == window; }),
        posted_.end());
}

std::vector<MSG> MessageQueue::PendingFor(HWND window) const {
    std::vector<MSG> pending;
    for (const MSG& msg : posted_) {
        // A null window collects every pending message, thread messages included.
        if (window == nullptr || msg.hwnd == window) {
            pending.push_back(msg);
        }
    }
    return pending;
}

void MessageQueue::PostQuit(int exitCode) {
    // Only one request is kept, so a second PostQuit before TakeQuit replaces the exit code.
    quitPending_ = true;
    quitCode_ = exitCode;
}

int MessageQueue::TakeQuit() {
    quitPending_ = false;
    return quitCode_;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // The clock reading is cut to DWORD width.
    msg.time = static_cast<DWORD>(SystemClock().Now());
    msg.pt = WindowManager().pointer.position;
    return msg;
}

}  // namespace standin
