// The dialog manager's state: a record for each dialog it runs and the stack of modal loops.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace standin {

struct DialogRecord {
    DLGPROC procedure = nullptr;
    std::vector<HWND> controls;  // tab order
    HWND lastFocus = nullptr;
    WORD defaultId = IDOK;  // what DM_GETDEFID answers; 0 for none
    bool ended = false;
    INT_PTR result = 0;
};

// The dialogs of this thread and the stack of modal loops running on it.
class DialogTable {
public:
    DialogRecord* Find(HWND dialog) {
        auto found = records_.find(dialog);
        return found != records_.end() ? found->second.get() : nullptr;
    }
    DialogRecord& Add(HWND dialog) {
        auto& slot = records_[dialog];
        slot = std::make_unique<DialogRecord>();
        return *slot;
    }
    void Remove(HWND dialog) { records_.erase(dialog); }

    std::vector<HWND> modalStack;
    bool shiftDown = false;  // as seen by the modal loops, for Shift+Tab

private:
    std::map<HWND, std::unique_ptr<DialogRecord>> records_;
};

// The dialog manager's state; the composition root makes it.
DialogTable& Dialogs();

}  // namespace standin
