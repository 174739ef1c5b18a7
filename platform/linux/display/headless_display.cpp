/*
 * Plays a parsed script against the program as its screen and input: the constructor takes the
 * leading host lines as windows of other programs, and each WaitForInput call moves the virtual
 * clock through pending waits and runs commands until one yields input. A gesture command is split
 * into steps kept reversed in gesture_, and one step runs per wait, so a modal loop opened by one
 * step sees the next only when it waits again. Windows of other programs are kept by handle value
 * in foreign_, where they collect posted messages and are painted under our windows in Screen. A
 * command that cannot be carried out, or a script that runs out, ends the process with its own
 * status.
 */
#include "platform/linux/display/headless_display.h"

#include <algorithm>
#include <cstdio>

#include "platform/linux/drawing/blit.h"
#include "platform/linux/drawing/png_file.h"
#include "platform/linux/system/process.h"
#include "platform/linux/window/display_view.h"
#include "platform/linux/window/input.h"

namespace standin {

namespace {

// Fill for each foreign window's area in a shot, under our own windows.
constexpr std::uint32_t OtherProgramColour = 0x3A3F4B;
// Exit statuses: 124 when the script runs out, 3 when a command cannot be carried out, 2 when no
// script is left and a no-display reason was given.
constexpr int ScriptUsedUpStatus = 124;
constexpr int ScriptActionFailedStatus = 3;
constexpr int NoDisplayStatus = 2;

using Verb = ScriptCommand::Verb;

}  // namespace

HeadlessDisplay::HeadlessDisplay(Clock& clock, int width, int height, std::vector<ScriptCommand> script)
    : clock_(clock), width_(width), height_(height), script_(std::move(script)) {
    // Consumes the leading clock and host commands, which ParseScript allows only before all
    // others; clock values are read by StartClock instead, so only host lines take effect here,
    // and next_ ends on the first other command.
    while (next_ < script_.size() && (script_[next_].verb == Verb::Host || script_[next_].verb == Verb::Clock)) {
        const ScriptCommand& host = script_[next_];
        if (host.verb == Verb::Host) {
            AddForeignWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(host.first)),
                             static_cast<int>(host.second), static_cast<int>(host.third));
        }
        ++next_;
    }
}

// Looks only through the leading setup lines: returns the first clock value there, or 0 when the
// script is empty or a command other than clock or host comes first.
std::uint64_t HeadlessDisplay::StartClock(const std::vector<ScriptCommand>& script) {
    for (const ScriptCommand& command : script) {
        if (command.verb == Verb::Clock) {
            return static_cast<std::uint64_t>(command.first);
        }
        if (command.verb != Verb::Host) {
            break;
        }
    }
    return 0;
}

void HeadlessDisplay::WaitForInput(std::optional<std::uint64_t> deadline) {
    for (;;) {
        if (waitEnd_) {
            // A wait ending after the deadline is cut at the deadline and kept pending: with
            // waitEnd_ 500 and deadline 300 the clock goes to 300 and this returns, and the next
            // call first moves on to 500.
            if (deadline && *deadline <= *waitEnd_) {
                clock_.AdvanceTo(*deadline);
                return;
            }
            clock_.AdvanceTo(*waitEnd_);
            waitEnd_.reset();
        }
        // Returns only once a command or gesture step has delivered input; a stop on a wait loops
        // back to advance the clock, so several waits in a row are passed through.
        inputArrived_ = false;
        RunScriptUntilInput();
        if (inputArrived_) {
            return;
        }
    }
}

void HeadlessDisplay::RunScriptUntilInput() {
    // Stops on a pending wait or on input; commands such as shot give neither, so the loop goes on
    // to the next command.
    while (!waitEnd_ && !inputArrived_) {
        // A gesture in progress takes one step per round before any further command is read.
        if (!gesture_.empty()) {
            ContinueGesture();
            continue;
        }
        // With the script used up and a no-display reason given, that reason and status 2 replace
        // the used-up message.
        if (next_ >= script_.size() && noDisplay_) {
            // stdout is flushed first so its output comes before the message on stderr.
            std::fflush(stdout);
            std::fprintf(stderr, "glimmerkins: %s\n", noDisplay_->c_str());
            std::fflush(stderr);
            EndProcessAtOnce(NoDisplayStatus);
        }
        if (next_ >= script_.size()) {
            std::fflush(stdout);
            std::fprintf(stderr, "glimmerkins: the script is used up while the program still waits for input\n");
            std::fflush(stderr);
            EndProcessAtOnce(ScriptUsedUpStatus);
        }
        // Step past the command before carrying it out: it may open a modal loop that runs
        // the following commands from within it.
        const ScriptCommand command = script_[next_++];
        Execute(command);
    }
}

void HeadlessDisplay::Execute(const ScriptCommand& command) {
    // The pointer is read before the command, so move is relative: at (100, 50), 'move 10 -5' goes
    // to (110, 45).
    POINT pointer = PointerPosition();
    std::string error;
    switch (command.verb) {
        case Verb::Clock:
        case Verb::Host:
            break;  // taken before the program started
        case Verb::Resize:
            ResizeForeignWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(command.first)),
                                static_cast<int>(command.second), static_cast<int>(command.third));
            inputArrived_ = true;
            break;
        case Verb::Wait:
            // Only sets the wait's end on the virtual clock and reports no input; WaitForInput
            // advances the clock to it.
            waitEnd_ = clock_.Now() + static_cast<std::uint64_t>(command.first);
            break;
        case Verb::Move:
            InjectPointerMove(pointer.x + static_cast<int>(command.first),
                              pointer.y + static_cast<int>(command.second));
            inputArrived_ = true;
            break;
        case Verb::MoveTo:
            InjectPointerMove(static_cast<int>(command.first), static_cast<int>(command.second));
            inputArrived_ = true;
            break;
        case Verb::Key:
            InjectKey(static_cast<UINT>(command.first), true);
            InjectKey(static_cast<UINT>(command.first), false);
            inputArrived_ = true;
            break;
        case Verb::Button:
            // first is ButtonClick (0) for a plain click, so both press and release are sent; down
            // or up sends only one of them.
            if (command.first != ButtonUpOnly) {
                InjectButton(command.button, true);
            }
            if (command.first != ButtonDownOnly) {
                InjectButton(command.button, false);
            }
            inputArrived_ = true;
            break;
        case Verb::Deactivate:
            DeactivateApplication();
            inputArrived_ = true;
            break;
        case Verb::Press:
            // The Script* helpers fill gesture_ and say whether the verb can be carried out now;
            // Begin ends the process when not.
            Begin(command, ScriptPress(static_cast<int>(command.first), gesture_, error), error);
            break;
        case Verb::Choose:
            Begin(command,
                  ScriptChoose(static_cast<int>(command.first), static_cast<int>(command.second), gesture_, error),
                  error);
            break;
        case Verb::Scroll:
            Begin(command,
                  ScriptScroll(static_cast<int>(command.first), command.scroll, static_cast<int>(command.second),
                               gesture_, error),
                  error);
            break;
        case Verb::Type:
            Begin(command, ScriptType(command.text, gesture_, error), error);
            break;
        case Verb::Shot:
            // A shot brings no input, so the script goes on to its next command.
            if (!WritePng(Screen(), command.text, error)) {
                Fail(command, error);
            }
            break;
    }
}

void HeadlessDisplay::Begin(const ScriptCommand& command, bool possible, const std::string& error) {
    // Fail does not return, so the lines below run only for a possible gesture.
    if (!possible) {
        Fail(command, error);
    }
    // Kept so that a later step's failure names this command's script line.
    gestureCommand_ = command;
    // Steps are built first to last; reversing lets ContinueGesture take each one from the back.
    std::reverse(gesture_.begin(), gesture_.end());
    ContinueGesture();
}

void HeadlessDisplay::ContinueGesture() {
    GestureStep step = std::move(gesture_.back());
    gesture_.pop_back();
    // Each step counts as input, ending this round of the script so the program handles it before
    // the next step.
    inputArrived_ = true;
    std::string error;
    if (!step(error)) {
        Fail(gestureCommand_, error);
    }
}

void HeadlessDisplay::Fail(const ScriptCommand& command, const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "glimmerkins: script line %d: %s\n", command.line, why.c_str());
    std::fflush(stderr);
    EndProcessAtOnce(ScriptActionFailedStatus);
}

bool HeadlessDisplay::IsForeignWindow(HWND window) const {
    return foreign_.count(reinterpret_cast<std::uintptr_t>(window)) != 0;
}

bool HeadlessDisplay::ForeignClientSize(HWND window, int& width, int& height) const {
    auto found = foreign_.find(reinterpret_cast<std::uintptr_t>(window));
    if (found == foreign_.end()) {
        return false;
    }
    width = found->second.width;
    height = found->second.height;
    return true;
}

bool HeadlessDisplay::PostToForeignWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto found = foreign_.find(reinterpret_cast<std::uintptr_t>(window));
    if (found == foreign_.end()) {
        // A handle that is not a foreign window gives false and nothing is recorded.
        return false;
    }
    MSG received{};
    received.hwnd = window;
    received.message = message;
    received.wParam = wParam;
    received.lParam = lParam;
    // The message is stamped with the virtual clock, cut to the 32-bit time field, and with the
    // current pointer position.
    received.time = static_cast<DWORD>(clock_.Now());
    received.pt = PointerPosition();
    found->second.received.push_back(received);
    return true;
}

void HeadlessDisplay::AddForeignWindow(HWND window, int width, int height) {
    // Adding a handle again replaces its size and drops the messages it received so far.
    foreign_[reinterpret_cast<std::uintptr_t>(window)] = ForeignWindow{width, height, {}};
}

void HeadlessDisplay::ResizeForeignWindow(HWND window, int width, int height) {
    auto found = foreign_.find(reinterpret_cast<std::uintptr_t>(window));
    if (found == foreign_.end()) {
        return;
    }
    found->second.width = width;
    found->second.height = height;
    // Our windows inside it fill it, as a preview follows its host on X11.
    for (HWND child : ChildrenOf(window)) {
        InjectPlacement(child, RECT{0, 0, width, height});
    }
}

void HeadlessDisplay::RemoveForeignWindow(HWND window) {
    // The platform destroys a window's children with it, ours included.
    for (HWND child : ChildrenOf(window)) {
        // Children are destroyed while the window is still in foreign_.
        DestroyWindow(child);
    }
    foreign_.erase(reinterpret_cast<std::uintptr_t>(window));
}

std::vector<MSG> HeadlessDisplay::ForeignWindowMessages(HWND window) const {
    auto found = foreign_.find(reinterpret_cast<std::uintptr_t>(window));
    // Returns a copy; an unknown handle gives an empty list.
    return found == foreign_.end() ? std::vector<MSG>{} : found->second.received;
}

Surface HeadlessDisplay::Screen() const {
    Surface screen = Surface::MakeXrgb(width_, height_);
    for (const auto& [id, window] : foreign_) {
        // Each foreign window is painted from the screen's origin with its own size, so they
        // overlap at the top left; our windows are composed over them afterwards.
        FillSurface(screen, RECT{0, 0, window.width, window.height}, OtherProgramColour);
    }
    ComposeWindowsOnto(screen);
    return screen;
}

}  // namespace standin
