// A tick with presenting: each mode's tick drawn into a full-screen window of the stand-in's X11
// display and presented to the X server. The server's share (reading the changed pixels into its
// screen) happens in its own process, so the cost is CPU time of both: this thread's per tick
// (the Time column) and the server's over the whole run, read from /proc while it is idle; wall
// time would bill a busy machine's waits for a free core to the tick. The least work is the
// tick's (least_work.h) plus the server's read: every changed pixel copied once more. The
// presenter sends at most one frame a refresh, so each tick waits, untimed, until it may. After
// the run the screen read back from the server must equal the window's pixels, or the benchmark
// reports an error: a present that sent nothing would time nothing.
//
// Needs a local X server on this machine's DISPLAY whose process we may read (e.g. `xvfb-run -s
// "-screen 0 3840x2160x24"` as the same user); skipped otherwise, or on a screen smaller than
// the size asked for.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
        if (dc_ != nullptr) {
            bench::WriteEveryPage(dc_);
        }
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

// The process of the local X server that DISPLAY names: the one holding its listening socket.
std::optional<pid_t> ServerProcess(const char* display) {
    std::string number = display;
    if (number.empty() || number[0] != ':') {
        return std::nullopt;  // not a local server
    }
    number = number.substr(1, number.find('.') == std::string::npos ? std::string::npos : number.find('.') - 1);
    const std::string path = "/tmp/.X11-unix/X" + number;
    std::vector<std::string> sockets;
    std::ifstream unixSockets("/proc/net/unix");
    std::string line;
    while (std::getline(unixSockets, line)) {
        std::istringstream fields(line);
        std::string slot, references, protocol, flags, type, state, inode, name;
        fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> name;
        if (name == path || name == "@" + path) {
            sockets.push_back("socket:[" + inode + "]");
        }
    }
    DIR* processes = opendir("/proc");
    std::optional<pid_t> found;
    while (processes != nullptr && !found) {
        dirent* entry = readdir(processes);
        if (entry == nullptr) {
            break;
        }
        const std::string fdFolder = std::string("/proc/") + entry->d_name + "/fd";
        DIR* descriptors = entry->d_name[0] >= '1' && entry->d_name[0] <= '9' ? opendir(fdFolder.c_str()) : nullptr;
        while (descriptors != nullptr && !found) {
            dirent* descriptor = readdir(descriptors);
            if (descriptor == nullptr) {
                break;
            }
            char target[64] = {};
            const std::string link = fdFolder + "/" + descriptor->d_name;
            if (readlink(link.c_str(), target, sizeof target - 1) > 0 &&
                std::find(sockets.begin(), sockets.end(), target) != sockets.end()) {
                found = static_cast<pid_t>(std::atol(entry->d_name));
            }
        }
        if (descriptors != nullptr) {
            closedir(descriptors);
        }
    }
    if (processes != nullptr) {
        closedir(processes);
    }
    return found;
}

// CPU time of every thread of a process so far, in seconds.
double ProcessSeconds(pid_t process) {
    const std::string tasks = "/proc/" + std::to_string(process) + "/task";
    double total = 0;
    DIR* folder = opendir(tasks.c_str());
    while (folder != nullptr) {
        dirent* entry = readdir(folder);
        if (entry == nullptr) {
            break;
        }
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double nanoseconds = 0;
        if (entry->d_name[0] != '.' && schedstat >> nanoseconds) {
            total += nanoseconds * 1e-9;
        }
    }
    if (folder != nullptr) {
        closedir(folder);
    }
    return total;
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
    const std::optional<pid_t> server = ServerProcess(x11);
    if (!server) {
        state.SkipWithError("no local X server process found for DISPLAY");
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
    std::this_thread::sleep_until(lastPresent + FrameWait);
    const double serverBefore = ProcessSeconds(*server);
    double ours = 0;
    for (auto _ : state) {
        HandleWaitingMessages();
        std::this_thread::sleep_until(lastPresent + FrameWait);
        if (cold) {
            bench::EvictCaches();
        }
        bench::ThreadTimer timer;
        timer.Start();
        scene.Tick();
        standin::CurrentDisplay().Present();
        const double seconds = timer.Stop();
        lastPresent = Clock::now();
        state.SetIterationTime(seconds);
        ours += seconds;
    }
    std::this_thread::sleep_for(FrameWait);  // the server idle again
    const double serverSeconds = ProcessSeconds(*server) - serverBefore;
    if (!ServerShows(window.dc(), width, height)) {
        state.SkipWithError("the X server does not show the window's last frame");
        return;
    }
    const double leastNs =
        changes.toBlack * prices.copy + changes.toPicture * prices.convert + changes.total() * prices.copy;
    bench::ReportLeastWork(state, ours + serverSeconds, changes, leastNs, prices);
    state.counters["client_us"] = ours * 1e6 / static_cast<double>(state.iterations());
    state.counters["server_us"] = serverSeconds * 1e6 / static_cast<double>(state.iterations());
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
