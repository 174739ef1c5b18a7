// Another program that works against the full-screen saver, for the X11 checks: makes a small
// window that counts the keys it receives, prints its number, then follows commands on
// standard input, one a line, each after a tag word that its answer repeats ("TAG done
// COMMAND", or "TAG" and a result):
//   grab             take the keyboard (answers "grab ok" or "grab refused")
//   ungrab           let it go
//   raise            raise its window to the top
//   overlay          show an override-redirect window over the screen (answers its number)
//   unmap WINDOW     hide another window (a decimal number)
//   send-key WINDOW  send a press and release of the space bar to WINDOW with XSendEvent
//   keys             answers "keys N": the key presses its windows received so far
//   quit
#include <X11/Xlib.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int keysReceived = 0;

void Drain(Display* display) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            ++keysReceived;
        }
    }
}

Window MakeWindow(Display* display, int x, int y, int width, int height, bool overrideRedirect) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x30a030;
    attributes.override_redirect = overrideRedirect ? True : False;
    attributes.event_mask = KeyPressMask | KeyReleaseMask;
    int screen = DefaultScreen(display);
    Window window = XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
    XStoreName(display, window, overrideRedirect ? "hostile overlay" : "hostile client");
    XMapRaised(display, window);
    return window;
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_hostile_client: no X display\n");
        return 1;
    }
    Window window = MakeWindow(display, 20, 20, 120, 80, false);
    XSync(display, False);
    std::printf("%lu\n", window);
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string tag;
        std::string command;
        words >> tag >> command;
        std::string answer = "done " + command;
        if (command == "grab") {
            int result = XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
            answer = result == GrabSuccess ? "grab ok" : "grab refused";
        } else if (command == "ungrab") {
            XUngrabKeyboard(display, CurrentTime);
        } else if (command == "raise") {
            XRaiseWindow(display, window);
        } else if (command == "overlay") {
            int screen = DefaultScreen(display);
            Window overlay =
                MakeWindow(display, 0, 0, DisplayWidth(display, screen) / 2, DisplayHeight(display, screen) / 2, true);
            answer = "overlay " + std::to_string(overlay);
        } else if (command == "unmap") {
            unsigned long other = 0;
            words >> other;
            XUnmapWindow(display, other);
        } else if (command == "send-key") {
            unsigned long other = 0;
            words >> other;
            XEvent key{};
            key.xkey.type = KeyPress;
            key.xkey.display = display;
            key.xkey.window = other;
            key.xkey.root = DefaultRootWindow(display);
            key.xkey.same_screen = True;
            key.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym("space"));
            XSendEvent(display, other, True, KeyPressMask, &key);
            key.xkey.type = KeyRelease;
            XSendEvent(display, other, True, KeyReleaseMask, &key);
        } else if (command == "keys") {
            XSync(display, False);
            Drain(display);
            answer = "keys " + std::to_string(keysReceived);
        } else if (command == "quit") {
            break;
        }
        XSync(display, False);
        Drain(display);
        std::printf("%s %s\n", tag.c_str(), answer.c_str());
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
