// A stand-in for a program that embeds a screen saver's preview: makes a window of the given
// size, prints its number in decimal, and then follows commands on standard input, one a
// line: "resize W H", "destroy" (the window goes, the program stays) or "quit".
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: x11_host_window WIDTH HEIGHT\n");
        return 2;
    }
    int width = std::atoi(argv[1]);
    int height = std::atoi(argv[2]);
    if (width < 1 || height < 1) {
        std::fprintf(stderr, "x11_host_window: sizes are from 1 up\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_host_window: no X display\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    // A mid grey that no picture of the saver's starts with, placed away from the origin so
    // that its own coordinates differ from the screen's.
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 40, 30, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, 0x606060);
    XStoreName(display, window, "preview host");
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("%lu\n", window);
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "resize") {
            words >> width >> height;
            XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        } else if (command == "destroy") {
            XDestroyWindow(display, window);
        } else if (command == "quit") {
            break;
        }
        XSync(display, False);
        std::printf("done %s\n", command.c_str());
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
