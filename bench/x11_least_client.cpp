// The least a full-screen X client can spend to show a mode's frames: it wakes on a timer at the
// mode's tick interval as any event-driven client must (a poll on the connection, then one look
// for events), and every few ticks sends a frame as if the server already held every picture:
// one copy from a pixmap of the picture's size, moved each frame, plus one fill of a strip for
// what the moved picture leaves behind. It draws nothing in its own memory. x11_cpu.sh runs it
// beside the saver, so that each figure can be read against what no saver could go below on
// the same screen, the same machine and in the same round.
//
//   x11_least_client TICK_MS TICKS_PER_FRAME COPY_WIDTH COPY_HEIGHT
//
// Runs until killed; exits 1 with a message when the display cannot be opened or the arguments
// are not positive numbers.
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<int> PositiveNumber(const char* text) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == std::string(text).size() && value > 0 ? std::optional<int>(value) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: x11_least_client TICK_MS TICKS_PER_FRAME COPY_WIDTH COPY_HEIGHT\n");
        return 1;
    }
    const std::optional<int> tickMs = PositiveNumber(argv[1]);
    const std::optional<int> ticksPerFrame = PositiveNumber(argv[2]);
    const std::optional<int> copyWidth = PositiveNumber(argv[3]);
    const std::optional<int> copyHeight = PositiveNumber(argv[4]);
    if (!tickMs || !ticksPerFrame || !copyWidth || !copyHeight) {
        std::fprintf(stderr, "x11_least_client: every argument must be a positive number\n");
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_least_client: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
    XSelectInput(display, window, KeyPressMask);
    XMapRaised(display, window);
    const Pixmap picture =
        XCreatePixmap(display, window, static_cast<unsigned>(*copyWidth), static_cast<unsigned>(*copyHeight),
                      static_cast<unsigned>(DefaultDepth(display, screen)));
    XGCValues values{};
    values.graphics_exposures = False;  // a copy would otherwise answer with an event each time
    values.foreground = WhitePixel(display, screen);
    const GC gc = XCreateGC(display, window, GCGraphicsExposures | GCForeground, &values);
    XFillRectangle(display, picture, gc, 0, 0, static_cast<unsigned>(*copyWidth), static_cast<unsigned>(*copyHeight));
    XSetForeground(display, gc, BlackPixel(display, screen));
    XSync(display, False);

    const int step = 10;
    const int spanX = std::max(width - *copyWidth - step, 1);
    const int spanY = std::max(height - *copyHeight - step, 1);
    int x = 0, y = 0, tick = 0;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        next += std::chrono::milliseconds(*tickMs);
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::max<long long>(wait.count(), 0)));
        while (XEventsQueued(display, QueuedAfterFlush) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        if (++tick % *ticksPerFrame != 0) {
            continue;
        }
        // The strip the picture leaves as it moves down and to the right, then the picture.
        XFillRectangle(display, window, gc, x, y, static_cast<unsigned>(*copyWidth), step);
        XFillRectangle(display, window, gc, x, y + step, step, static_cast<unsigned>(*copyHeight - step));
        x = (x + step) % spanX;
        y = (y + step) % spanY;
        XCopyArea(display, picture, window, gc, 0, 0, static_cast<unsigned>(*copyWidth),
                  static_cast<unsigned>(*copyHeight), x, y);
        XFlush(display);
    }
}
