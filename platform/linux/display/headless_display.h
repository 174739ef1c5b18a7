// The headless display: the screen is memory, time is virtual, and input comes from a
// script, so that a run always gives the same pixels and never waits for real time.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/display/script.h"
#include "platform/linux/drawing/surface.h"
#include "platform/linux/system/clock.h"
#include "platform/linux/window/display.h"

namespace standin {

class HeadlessDisplay : public Display {
public:
    HeadlessDisplay(Clock& clock, int width, int height, std::vector<ScriptCommand> script);

    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override { return height_; }
    void WaitForInput(std::optional<std::uint64_t> deadline) override;

    bool IsForeignWindow(HWND window) const override;
    bool ForeignClientSize(HWND window, int& width, int& height) const override;
    bool PostToForeignWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Windows of other programs, as the script's `host` lines or tests make them.
    void AddForeignWindow(HWND window, int width, int height);
    // Another program resized its window: the windows of ours inside it are made to fill it.
    void ResizeForeignWindow(HWND window, int width, int height);
    void RemoveForeignWindow(HWND window);
    std::vector<MSG> ForeignWindowMessages(HWND window) const;
    // The screen as a shot shows it.
    Surface Screen() const;

    // With no script and no display chosen, waiting for input would wait for ever: say
    // `why` and end as a display that cannot be opened does.
    void EndIdleAsNoDisplay(std::string why) { noDisplay_ = std::move(why); }

    // The first commands (`clock`, `host`) that set the scene before the program starts.
    static std::uint64_t StartClock(const std::vector<ScriptCommand>& script);

private:
    struct ForeignWindow {
        int width = 0;
        int height = 0;
        std::vector<MSG> received;
    };

    // Runs script commands until one brings input; ends the process when none are left.
    void RunScriptUntilInput();
    void Execute(const ScriptCommand& command);
    // A verb's gesture: its first step at once, each further one when the program waits
    // for input again (before the next command).
    void Begin(const ScriptCommand& command, bool possible, const std::string& error);
    void ContinueGesture();
    [[noreturn]] void Fail(const ScriptCommand& command, const std::string& why);

    Clock& clock_;
    int width_;
    int height_;
    std::vector<ScriptCommand> script_;
    std::size_t next_ = 0;
    std::optional<std::uint64_t> waitEnd_;
    bool inputArrived_ = false;
    Gesture gesture_;  // the steps still to come, the next one last
    ScriptCommand gestureCommand_;
    std::map<std::uintptr_t, ForeignWindow> foreign_;
    std::optional<std::string> noDisplay_;
};

}  // namespace standin
