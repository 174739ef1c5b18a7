#include "platform/linux/display/x11_presenter.h"

#include <algorithm>
#include <vector>

namespace standin::x11 {

Presenter::Presenter(const Server& server, Clock& clock, Mirrors& mirrors)
    : server_(server), clock_(clock), mirrors_(mirrors) {}

Presenter::~Presenter() {
    if (gc_ != nullptr) {
        XFreeGC(server_.display, gc_);
    }
}

bool Presenter::Needed() const {
    for (const auto& [handle, mirror] : mirrors_.all()) {
        if (mirror.changed || (mirror.mapped && (mirror.wholeDamage || TreeDrawn(handle)))) {
            return true;
        }
    }
    return false;
}

bool Presenter::Present() {
    PresentDecision decision = DecidePresent(Needed(), clock_.Now(), nextAllowed_);
    dueAt_ = decision.dueAt;  // WaitForInput wakes up for it
    nextAllowed_ = decision.nextAllowed;
    if (!decision.now) {
        return false;
    }
    // Owners first, so that a dialog can name its owner's X window.
    std::vector<HWND> order = TopLevelWindowsBottomFirst();
    for (const auto& [handle, mirror] : mirrors_.all()) {
        if (std::find(order.begin(), order.end(), handle) == order.end()) {
            order.push_back(handle);
        }
    }
    for (HWND handle : order) {
        Mirror* mirror = mirrors_.Find(handle);
        if (mirror != nullptr && mirror->changed) {
            mirrors_.Sync(handle, *mirror);
        }
    }
    for (HWND handle : order) {
        if (Mirror* mirror = mirrors_.Find(handle)) {
            PushPixels(handle, *mirror);
        }
    }
    XFlush(server_.display);
    return true;
}

void Presenter::PushPixels(HWND window, Mirror& mirror) {
    std::optional<WindowView> view = ViewWindow(window);
    if (!view || !mirror.mapped || mirror.xwindow == 0) {
        return;
    }
    int width = std::max<int>(view->rect.right - view->rect.left, 0);
    int height = std::max<int>(view->rect.bottom - view->rect.top, 0);
    if (width == 0 || height == 0) {
        TakeTreeDrawing(window);
        return;
    }
    if (mirror.image == nullptr || mirror.image->width() != width || mirror.image->height() != height) {
        mirror.image = Image::Make(server_.display, server_.visual, server_.depth, width, height, server_.sharedMemory);
        mirror.wholeDamage = true;
        if (mirror.image == nullptr) {
            return;
        }
    }
    if (gc_ == nullptr) {
        XGCValues values{};
        values.graphics_exposures = False;
        gc_ = XCreateGC(server_.display, mirror.xwindow, GCGraphicsExposures, &values);
    }
    bool whole = mirror.wholeDamage;
    if (!whole && HasVisibleChildren(window)) {
        whole = TreeDrawn(window);  // children sit on top of the window's own pixels
    }
    if (whole) {
        TakeTreeDrawing(window);
        Surface composed = ComposeWindowPicture(window);
        mirror.image->Store(composed, 0, 0, 0, 0, width, height);
        mirror.image->Put(mirror.xwindow, gc_, 0, 0, width, height);
        mirror.wholeDamage = false;
        return;
    }
    DirtyRect drawn = TakeClientDrawing(window);
    std::shared_ptr<Surface> pixels = ClientPixels(window);
    if (drawn.Empty() || pixels == nullptr) {
        return;
    }
    int x = view->insets.left + drawn.left;
    int y = view->insets.top + drawn.top;
    mirror.image->Store(*pixels, drawn.left, drawn.top, x, y, drawn.right - drawn.left, drawn.bottom - drawn.top);
    mirror.image->Put(mirror.xwindow, gc_, x, y, drawn.right - drawn.left, drawn.bottom - drawn.top);
}

}  // namespace standin::x11
