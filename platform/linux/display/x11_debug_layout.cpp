/*
 * Builds the layout listing from every window that is shown and whose outermost window has a
 * viewable mirror, and writes it only when it differs from the last listing. Each line takes the
 * window's rectangle, moves a child's rectangle onto the screen by adding its parent's client
 * origin, and clamps a negative width or height to zero. Update writes PATH.new and renames it
 * over PATH only when the write and the close both succeed, so a reader finds either the old
 * listing or the whole new one.
 */
#include "platform/linux/display/x11_debug_layout.h"

#include <cstdio>
#include <cstdlib>

namespace standin::x11 {

namespace {

// The line for one window, or nothing when it is not on the screen.
std::string LayoutLine(HWND window, const Mirrors& mirrors) {
    std::optional<WindowView> view = ViewWindow(window);
    if (!view || !ShownOnScreen(window)) {
        return {};
    }
    HWND outermost = OutermostOf(window);
    auto mirror = mirrors.all().find(outermost);
    if (mirror == mirrors.all().end() || !mirror->second.viewable) {
        return {};
    }
    POINT origin{view->rect.left, view->rect.top};
    // A top-level rectangle is already on the screen; a child's is relative to its parent's client
    // area: left 10 in a parent whose client origin is at 200 comes out as 210.
    if (view->place != WindowPlace::TopLevel && window != outermost) {
        POINT parent = ClientOriginOnScreen(view->parent);
        origin.x += parent.x;
        origin.y += parent.y;
    }
    int width = std::max<int>(view->rect.right - view->rect.left, 0);
    int height = std::max<int>(view->rect.bottom - view->rect.top, 0);
    return view->className + " " + std::to_string(view->id) + " " + std::to_string(origin.x) + " " +
           std::to_string(origin.y) + " " + std::to_string(origin.x + width) + " " + std::to_string(origin.y + height) +
           " " + view->title + "\n";
}

}  // namespace

std::unique_ptr<DebugLayoutFile> DebugLayoutFile::FromEnvironment() {
    const char* path = std::getenv("GLIMMERKINS_X11_LAYOUT");
    if (path == nullptr || *path == '\0') {
        return nullptr;
    }
    return std::make_unique<DebugLayoutFile>(path);
}

void DebugLayoutFile::Update(const Mirrors& mirrors) {
    std::string layout;
    for (HWND window : AllWindows()) {
        layout += LayoutLine(window, mirrors);
    }
    if (layout == last_) {
        return;
    }
    last_ = layout;
    std::string temporary = path_ + ".new";
    if (FILE* file = std::fopen(temporary.c_str(), "wb")) {
        bool written = std::fwrite(layout.data(), 1, layout.size(), file) == layout.size();
        if (std::fclose(file) == 0 && written) {
            std::rename(temporary.c_str(), path_.c_str());
        }
    }
}

}  // namespace standin::x11
