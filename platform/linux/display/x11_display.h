// The X11 display: each visible top-level window of ours, and a preview inside another
// program's window, is mirrored by an X window; input from the server becomes the window
// manager's input; pictures go to the server at most once per display refresh, only what
// changed. It composes the parts that do each: the event translator, the mirrors (with the
// grabs), the presenter, and other programs' windows.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/display/x11_connection.h"
#include "platform/linux/display/x11_debug_layout.h"
#include "platform/linux/display/x11_decisions.h"
#include "platform/linux/display/x11_events.h"
#include "platform/linux/display/x11_foreign_windows.h"
#include "platform/linux/display/x11_mirrors.h"
#include "platform/linux/display/x11_monitors.h"
#include "platform/linux/display/x11_presenter.h"
#include "platform/linux/display/x11_server.h"
#include "platform/linux/display/x11_shared_pixels.h"
#include "platform/linux/system/clock.h"
#include "platform/linux/window/display.h"

namespace standin {

class X11Display : public Display {
public:
    // Null, with the reason in `error`, when the server offers no visual we can draw on.
    static std::unique_ptr<X11Display> Make(Clock& clock, std::unique_ptr<x11::Connection> connection,
                                            std::string& error);
    ~X11Display() override;

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    void WaitForInput(std::optional<std::uint64_t> deadline) override;
    void PollInput() override;
    void Present() override;

    bool IsForeignWindow(HWND window) const override;
    bool ForeignClientSize(HWND window, int& width, int& height) const override;
    bool PostToForeignWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    HWND FindForeignWindow(const char* className, const char* title) override;
    bool RaiseForeignWindow(HWND window) override;
    std::optional<std::uint32_t> RootWindowNumber() const override;

    void WindowCreated(HWND window) override;
    void WindowDestroyed(HWND window) override;
    void WindowChanged(HWND window) override;
    void PointerHidden(bool hidden) override;
    std::shared_ptr<PixelStore> WindowPixelStore() override { return sharedPixels_; }

private:
    X11Display(Clock& clock, std::unique_ptr<x11::Connection> connection, Visual* visual, int depth);

    // Server events: each becomes input for the window manager or news for the mirrors.
    // True when any event was handled. `waiting`: the thread has nothing else to do.
    bool ProcessEvents(bool waiting);
    // Whether an event waits, read from the connection at most once a millisecond (see there).
    bool EventWaiting();
    void SyncPointerOnce();
    bool RunDeferred();  // whether it had anything to do
    // The platform's screen is the primary monitor: where it is on the X screen, and which
    // other monitors the full-screen saver covers black.
    void TakePlan(const x11::ScreenPlan& plan);
    // Monitors changed: the full-screen saver follows the primary one as a resize.
    void FollowMonitors();
    void UpdateCovers();
    // Takes the full-screen saver's grabs when due; a locking run that could not ends here.
    void RetryGrabs();
    [[noreturn]] void RefuseToLock();

    Clock& clock_;
    std::unique_ptr<x11::Connection> connection_;
    x11::Server server_;
    bool ownColormap_ = false;
    bool pointerSynced_ = false;
    // The millisecond in which the connection was last found to hold nothing.
    std::optional<std::uint64_t> foundQuietAt_;
    x11::DeferredWork deferred_;
    // Shared with the window surfaces that live in it, which may outlast the display.
    std::shared_ptr<x11::SharedPixels> sharedPixels_;
    std::unique_ptr<x11::Mirrors> mirrors_;
    std::unique_ptr<x11::Presenter> presenter_;
    std::unique_ptr<x11::EventTranslator> events_;
    std::unique_ptr<x11::ForeignWindows> foreign_;
    std::unique_ptr<x11::DebugLayoutFile> debugLayout_;
    std::unique_ptr<x11::MonitorWatch> monitors_;
    std::unique_ptr<x11::BlackCovers> covers_;
    x11::ScreenPlan plan_;
    bool monitorsChanged_ = false;
    bool coversStale_ = true;
    ::Window coveredSaver_ = 0;  // the saver's X window the covers were stacked below
};

}  // namespace standin
