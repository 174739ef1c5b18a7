// The thread's queue of posted messages and its quit request.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace standin {

// A message as the queue keeps it, stamped with the clock and the pointer of now.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MessageFilter {
    HWND window = nullptr;  // none: every window of the thread and thread messages
    UINT first = 0;
    UINT last = 0;  // first = last = 0: every message

    bool MatchesNumber(UINT message) const;
    bool Matches(const MSG& msg) const;
};

class MessageQueue {
public:
    void Post(const MSG& msg);
    // The first posted message that passes the filter, removed when `remove` is set.
    std::optional<MSG> Take(const MessageFilter& filter, bool remove);
    void DropMessagesOf(HWND window);
    std::vector<MSG> PendingFor(HWND window) const;
    bool Empty() const { return posted_.empty(); }

    void PostQuit(int exitCode);
    bool QuitPending() const { return quitPending_; }
    int TakeQuit();  // the exit code; clears the request

private:
    std::deque<MSG> posted_;
    bool quitPending_ = false;
    int quitCode_ = 0;
};

}  // namespace standin
