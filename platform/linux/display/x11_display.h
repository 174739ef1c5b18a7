// The X11 display: each visible top-level window of ours, and a preview inside another
// program's window, is mirrored by an X window; input from the server becomes the window
// manager's input; pictures go to the server at most once per display refresh, only what
// changed.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/display/x11_connection.h"
#include "platform/linux/display/x11_image.h"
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

private:
    // FullScreen and Popup windows are placed by us alone (override-redirect); a Dialog is
    // an ordinary top-level window that a window manager may look after.
    enum class Kind { FullScreen, Dialog, Popup, Preview };

    // The X window that shows one window of ours (with its frame and children).
    struct Mirror {
        Kind kind = Kind::Dialog;
        ::Window xwindow = 0;              // 0 until first shown
        ::Window xparent = 0;              // the root, or the preview host's window
        RECT placed{};                     // geometry last given to the server
        std::optional<std::string> title;  // title last given to the server
        std::uint64_t zOrder = 0;
        bool mapped = false;    // asked to be shown
        bool viewable = false;  // the server says it is shown
        bool focused = false;   // the keyboard focus was given to it
        bool changed = true;    // geometry, title, visibility or stacking to bring over
        bool wholeDamage = true;
        bool grabbed = false;
        std::unique_ptr<x11::Image> image;
    };

    X11Display(Clock& clock, std::unique_ptr<x11::Connection> connection, Visual* visual, int depth);

    // Server events: each becomes input for the window manager or bookkeeping here.
    // True when any event was handled. `waiting`: the thread has nothing else to do.
    bool ProcessEvents(bool waiting);
    bool HandleEvent(XEvent& event);
    void HandleFocusOut();
    void SyncPointerOnce();

    // Bringing our windows over to the server.
    void SyncMirror(HWND window, Mirror& mirror);
    bool CreateXWindow(HWND window, Mirror& mirror);
    void SetTitle(const Mirror& mirror, const std::string& title);
    void Grab(Mirror& mirror);
    void Ungrab(Mirror& mirror);  // gives back the keyboard and pointer it holds, if any
    void PushPixels(HWND window, Mirror& mirror);
    bool NeedsPresent() const;
    void DestroyXWindow(Mirror& mirror);
    bool RunDeferred();  // whether it had anything to do
    void WriteLayout();

    Mirror* MirrorOf(::Window xwindow, HWND* window = nullptr);
    HWND MirrorRoot(HWND window) const;
    bool OwnXWindow(::Window xwindow) const;
    Cursor InvisibleCursor();

    Clock& clock_;
    std::unique_ptr<x11::Connection> connection_;
    ::Display* display_;
    Visual* visual_;
    int depth_;
    Colormap colormap_ = 0;
    bool ownColormap_ = false;
    GC gc_ = nullptr;
    bool sharedMemory_ = false;
    int completionEvent_ = -1;
    Cursor invisible_ = 0;
    bool pointerHidden_ = false;
    bool pointerSynced_ = false;
    bool focusLost_ = false;

    Atom classAtom_;
    Atom nameAtom_;
    Atom utf8Atom_;
    Atom motifHintsAtom_;
    Atom protocolsAtom_;
    Atom deleteAtom_;
    Atom activeAtom_;

    std::map<HWND, Mirror> mirrors_;
    // Work that calls back into the window manager, done once event handling is over.
    std::vector<HWND> toDestroy_;
    std::vector<std::pair<HWND, RECT>> toResize_;

    std::string lastLayout_;
    std::uint64_t nextPresentAt_ = 0;
    std::optional<std::uint64_t> presentDue_;
};

}  // namespace standin
