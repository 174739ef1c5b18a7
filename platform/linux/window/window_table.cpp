/*
 * Keeps this thread's window classes, keyed by lower-cased name, and its windows, keyed by handle
 * value, with a separate list of handles in creation order. Add gives each window a handle and a z
 * stamp from NextZ, and Raise gives it a fresh stamp. TopLevelByZOrder sorts top-level windows by
 * that stamp, under the topmost and ownership rules. All, ChildrenOf and TopLevelByZOrder read the
 * creation list and look each handle up with Find, so Add and Remove must change the map and the
 * list together.
 */
#include "platform/linux/window/window_table.h"

#include <algorithm>
#include <cctype>

#include "platform/linux/window/display.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char above 0x7F would give.
std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Fails, and keeps the class already there, when the name matches one registered in any case:
// "Button" after "BUTTON" returns false.
bool WindowTable::RegisterClass(std::shared_ptr<WindowClass> windowClass) {
    std::string key = LowerCase(windowClass->name);
    if (classes_.count(key) != 0) {
        return false;
    }
    classes_[key] = std::move(windowClass);
    return true;
}

// The lookup name is lower-cased like the keys; null when nothing matches.
std::shared_ptr<WindowClass> WindowTable::FindClass(const std::string& name) const {
    auto found = classes_.find(LowerCase(name));
    return found == classes_.end() ? nullptr : found->second;
}

// The map owns the window, so the returned pointer stays valid until Remove. A fresh stamp from
// NextZ puts the new window above every window stamped before it.
Window* WindowTable::Add(std::unique_ptr<Window> window) {
    // Skip numbers that another program's window (a preview host) already uses.
    while (windows_.count(nextHandle_) != 0 || CurrentDisplay().IsForeignWindow(reinterpret_cast<HWND>(nextHandle_))) {
        nextHandle_ += 2;
    }
    window->handle = reinterpret_cast<HWND>(nextHandle_);
    nextHandle_ += 2;
    window->zOrder = NextZ();
    Window* added = window.get();
    // The creation list, not the map, sets the order of All and ChildrenOf, so the handle must go
    // in here too.
    creationOrder_.push_back(added->handle);
    windows_[reinterpret_cast<std::uintptr_t>(added->handle)] = std::move(window);
    return added;
}

// Erasing the map entry destroys the Window, so pointers got from Find or All for it dangle
// afterwards. An unknown handle changes nothing.
void WindowTable::Remove(HWND handle) {
    windows_.erase(reinterpret_cast<std::uintptr_t>(handle));
    creationOrder_.erase(std::remove(creationOrder_.begin(), creationOrder_.end(), handle), creationOrder_.end());
}

Window* WindowTable::Find(HWND handle) const {
    auto found = windows_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == windows_.end() ? nullptr : found->second.get();
}

// Yields a null for a listed handle with no map entry, so it relies on Add and Remove keeping the
// two in step.
std::vector<Window*> WindowTable::All() const {
    std::vector<Window*> all;
    for (HWND handle : creationOrder_) {
        all.push_back(Find(handle));
    }
    return all;
}

// Only direct children that have WS_CHILD set, in creation order; their own children are not
// included.
std::vector<Window*> WindowTable::ChildrenOf(HWND parent) const {
    std::vector<Window*> children;
    for (Window* window : All()) {
        if (window->IsChild() && window->parent == parent) {
            children.push_back(window);
        }
    }
    return children;
}

std::vector<Window*> WindowTable::TopLevelByZOrder() const {
    std::vector<Window*> tops;
    for (Window* window : All()) {
        if (!window->IsChild()) {
            tops.push_back(window);
        }
    }
    // Topmost windows stay above the rest; owned windows above their owners, and a window
    // owned by a topmost one is topmost too, so a prompt shows over a full-screen saver.
    auto topmost = [this](const Window* window) {
        // The cap of 64 steps keeps an owner chain that loops back on itself from running forever.
        int depth = 0;
        for (const Window* at = window; at != nullptr && depth < 64; at = Find(at->owner), ++depth) {
            if ((at->exStyle & WS_EX_TOPMOST) != 0) {
                return true;
            }
        }
        return false;
    };
    // Counts the owners above a window: a prompt owned by a dialog that a main window owns ranks
    // 2, the dialog 1, the main window 0.
    auto rank = [this](const Window* window) {
        int depth = 0;
        for (const Window* owner = Find(window->owner); owner != nullptr && depth < 64; owner = Find(owner->owner)) {
            ++depth;
        }
        return depth;
    };
    // Earlier in the result means lower on screen. Non-topmost windows come first, then the lower
    // rank, then the smaller stamp. A dialog with stamp 3 owned by a window with stamp 5 still
    // sorts after it, rank 1 against 0. Rank compares across all windows, not just within one
    // owner. stable_sort keeps creation order for equal keys.
    std::stable_sort(tops.begin(), tops.end(), [&](const Window* a, const Window* b) {
        bool aTop = topmost(a);
        bool bTop = topmost(b);
        if (aTop != bTop) {
            return !aTop;
        }
        int aRank = rank(a);
        int bRank = rank(b);
        if (aRank != bRank) {
            return aRank < bRank;
        }
        return a->zOrder < b->zOrder;
    });
    return tops;
}

// The new stamp puts the window above the others of the same topmost class and rank, but never
// above a window of higher rank.
void WindowTable::Raise(Window& window) {
    window.zOrder = NextZ();
}

}  // namespace standin
