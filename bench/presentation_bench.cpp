// A tick with presenting: each mode's tick drawn into a full-screen window of the stand-in's X11
// display and presented to the X server, timed in real time because the server's share (reading
// the changed pixels into its screen) happens in its own process while we wait for it. The least
// work is the tick's (least_work.h) plus the server's read: every changed pixel copied once more.
// The presenter sends at most one frame a refresh, so each tick waits, untimed, until it may.
// After the run the screen read back from the server must equal the window's pixels, or the
// benchmark reports an error: a present that sent nothing would time nothing.
//
// Needs DISPLAY (e.g. `xvfb-run -s "-screen 0 3840x2160x24"`); skipped without an X display or
// on a screen smaller than the size asked for.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "bench/least_work.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/window/display.h"
#include "platform/linux/window/window_manager_state.h"

namespace {

using bench::Mode;
using Clock = std::chrono::steady_clock;

constexpr int PresentedTicks = 130;                        // ten of Random Blit's cycles
constexpr auto FrameWait = std::chrono::milliseconds(18);  // longer than the presenter's 16 ms

LRESULT CALLBACK PlainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void HandleWaitingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// A full-screen window with its own surface, as the saver's.
class ScreenWindow {
public:
    ScreenWindow(int width, int height) {
        static const bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.style = CS_OWNDC;
            windowClass.lpfnWndProc = PlainWindowProcedure;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.lpszClassName = "GlimmerkinsBenchScreen";
            return RegisterClassA(&windowClass) != 0;
        }();
        if (registered) {
            window_ = CreateWindowExA(WS_EX_TOPMOST, "GlimmerkinsBenchScreen", "Presentation benchmark",
                                      WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        }
        dc_ = window_ != nullptr ? GetDC(window_) : nullptr;
    }
    ~ScreenWindow() {
        if (window_ != nullptr) {
            ReleaseDC(window_, dc_);
            DestroyWindow(window_);
            HandleWaitingMessages();
        }
    }
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// Lets the window settle, then shows what it holds.
void PresentWhenAllowed(Clock::time_point& lastPresent) {
    HandleWaitingMessages();
    std::this_thread::sleep_until(lastPresent + FrameWait);
    lastPresent = Clock::now();
    standin::CurrentDisplay().Present();
}

// Whether the X server's screen holds the window's pixels (colour bits only).
bool ServerShows(HDC dc, int width, int height) {
    const std::shared_ptr<standin::Surface> pixels = standin::SurfaceOfDc(dc);
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || pixels == nullptr) {
        return false;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    bool same = image != nullptr;
    for (int y = 0; same && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto shown = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
            if (shown != (pixels->xrgb[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu)) {
                same = false;
                break;
            }
        }
    }
    if (image != nullptr) {
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return same;
}

void TickAndPresent(benchmark::State& state, Mode mode, bool cold) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const char* chosen = std::getenv("GLIMMERKINS_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    if (x11 == nullptr || *x11 == '\0' || (chosen != nullptr && std::string(chosen) != "x11")) {
        state.SkipWithError("no X display (DISPLAY unset, or GLIMMERKINS_DISPLAY not x11)");
        return;
    }
    if (GetSystemMetrics(SM_CXSCREEN) < width || GetSystemMetrics(SM_CYSCREEN) < height) {
        state.SkipWithError("the X screen is smaller than the size asked for");
        return;
    }
    const bench::Changes changes = bench::ChangesPerTick(mode, width, height, PresentedTicks);
    ScreenWindow window(width, height);
    if (window.dc() == nullptr) {
        state.SkipWithError("no window");
        return;
    }
    bench::Scene scene(mode, window.dc(), width, height);
    Clock::time_point lastPresent = Clock::now();
    for (int i = 0; i < 5; ++i) {
        PresentWhenAllowed(lastPresent);  // mapped, exposed and shown whole before timing
    }
    scene.Tick();
    PresentWhenAllowed(lastPresent);
    int blockWidth = 0, blockHeight = 0;
    bench::ModeBlock(mode, blockWidth, blockHeight);
    const bench::Prices prices = bench::Calibrate(width, height, blockWidth, blockHeight, cold);
    double total = 0;
    for (auto _ : state) {
        HandleWaitingMessages();
        std::this_thread::sleep_until(lastPresent + FrameWait);
        if (cold) {
            bench::EvictCaches();
        }
        const Clock::time_point start = Clock::now();
        scene.Tick();
        standin::CurrentDisplay().Present();
        const Clock::time_point end = Clock::now();
        lastPresent = end;
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (!ServerShows(window.dc(), width, height)) {
        state.SkipWithError("the X server does not show the window's last frame");
        return;
    }
    const double leastNs =
        changes.toBlack * prices.copy + changes.toPicture * prices.convert + changes.total() * prices.copy;
    bench::ReportLeastWork(state, total, changes, leastNs, prices);
}

const bool registered = [] {
    for (Mode mode : {Mode::RandomBlit, Mode::BitmapTrails, Mode::BitmapBounce}) {
        for (bool cold : {false, true}) {
            const std::string name =
                std::string("TickAndPresent/") + bench::ModeName(mode) + (cold ? "/cold" : "/warm");
            benchmark::RegisterBenchmark(name.c_str(), TickAndPresent, mode, cold)
                ->Args({1920, 1080})
                ->Args({3840, 2160})
                ->Iterations(PresentedTicks)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

}  // namespace
