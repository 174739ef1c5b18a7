/*
 * Answers a display's questions about our windows by reading the window manager's records and
 * copying out handles and plain values, so a display never keeps a Window pointer. A handle that
 * is not one of our windows gives a null view, a null handle, an empty list or false. Drawing is
 * tracked per window in its pixels' dirty list. TreeDrawn only looks at it, while TakeTreeDrawing
 * and TakeClientDrawing empty it, so after a take TreeDrawn reports false until something draws
 * again.
 */
#include "platform/linux/window/display_view.h"

#include "platform/linux/window/screen_composer.h"
#include "platform/linux/window/window_internals.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

namespace {

Window* Find(HWND window) {
    return WindowManager().windows.Find(window);
}

std::vector<HWND> Handles(const std::vector<Window*>& windows) {
    std::vector<HWND> handles;
    handles.reserve(windows.size());
    for (Window* window : windows) {
        handles.push_back(window->handle);
    }
    return handles;
}

}  // namespace

std::optional<WindowView> ViewWindow(HWND handle) {
    Window* window = Find(handle);
    if (window == nullptr) {
        return std::nullopt;
    }
    WindowView view;
    view.handle = window->handle;
    if (window->IsChild()) {
        // A child whose parent is not in our records sits in another program's window, as a
        // preview does.
        view.place = Find(window->parent) != nullptr ? WindowPlace::InOurWindow : WindowPlace::InForeignWindow;
        view.parent = window->parent;
    } else {
        view.place = WindowPlace::TopLevel;
        // Only top-level windows fill `owner`, and only children fill `parent`.
        view.owner = window->owner;
    }
    view.rect = window->rect;
    view.insets = window->insets;
    view.visible = window->visible;
    view.topmost = (window->exStyle & WS_EX_TOPMOST) != 0;
    // WS_CAPTION is two style bits, and both must be set to count as captioned.
    view.captioned = (window->style & WS_CAPTION) == WS_CAPTION;
    view.active = window->handle == WindowManager().focus.active;
    view.stacking = window->zOrder;
    view.id = window->id;
    view.title = window->title;
    view.className = window->windowClass->name;
    return view;
}

std::vector<HWND> AllWindows() {
    return Handles(WindowManager().windows.All());
}

std::vector<HWND> TopLevelWindowsBottomFirst() {
    return Handles(WindowManager().windows.TopLevelByZOrder());
}

std::vector<HWND> ChildrenOf(HWND window) {
    return Handles(WindowManager().windows.ChildrenOf(window));
}

HWND OutermostOf(HWND handle) {
    Window* at = Find(handle);
    // Climbs while the window is a child; a parent outside our records ends the climb at the
    // preview child itself, and an unknown handle gives null.
    while (at != nullptr && at->IsChild()) {
        Window* parent = Find(at->parent);
        if (parent == nullptr) {
            return at->handle;  // a preview inside another program's window
        }
        at = parent;
    }
    return at != nullptr ? at->handle : nullptr;
}

bool ShownOnScreen(HWND window) {
    return IsWindowVisible(window);
}

bool MessagesWaiting() {
    return !WindowManager().queue.Empty();
}

Surface ComposeWindowPicture(HWND window) {
    return ComposeWindow(window);
}

void ComposeWindowsOnto(Surface& screen) {
    ComposeWindows(screen);
}

bool TreeDrawn(HWND handle) {
    if (Window* window = Find(handle); window != nullptr && window->pixels != nullptr) {
        // Looks depth-first and stops at the first window with anything drawn, without taking it.
        if (!window->pixels->dirty.Empty()) {
            return true;
        }
    }
    for (Window* child : WindowManager().windows.ChildrenOf(handle)) {
        if (TreeDrawn(child->handle)) {
            return true;
        }
    }
    return false;
}

bool TakeTreeDrawing(HWND handle) {
    bool any = false;
    for (Window* child : WindowManager().windows.ChildrenOf(handle)) {
        // The recursive call comes before `|| any` so that short-circuiting never skips taking a
        // child's drawing once `any` is true.
        any = TakeTreeDrawing(child->handle) || any;
    }
    if (Window* window = Find(handle); window != nullptr && window->pixels != nullptr) {
        // The same order keeps the window's own dirty list taken even when a child already drew.
        any = !window->pixels->TakeDirty().Empty() || any;
    }
    return any;
}

bool HasVisibleChildren(HWND handle) {
    for (Window* child : WindowManager().windows.ChildrenOf(handle)) {
        if (child->visible) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<Surface> ClientPixels(HWND window) {
    return WindowPixels(window);
}

DamageList TakeClientDrawing(HWND handle) {
    Window* window = Find(handle);
    // An unknown window, or one without pixels, gives an empty list.
    return window != nullptr && window->pixels != nullptr ? window->pixels->TakeDirty() : DamageList{};
}

}  // namespace standin
