#include "platform/linux/display/x11_connection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/system/process.h"

namespace standin::x11 {

namespace {

constexpr int ServerLostStatus = 1;

ErrorTrap* innermostTrap = nullptr;

int ServerLost(::Display*) {
    std::fflush(stdout);
    std::fprintf(stderr, "glimmerkins: the connection to the X server was lost\n");
    std::fflush(stderr);
    EndProcessAtOnce(ServerLostStatus);
}

}  // namespace

int RecordError(::Display*, XErrorEvent* event) {
    if (innermostTrap != nullptr && !innermostTrap->failed_) {
        innermostTrap->failed_ = true;
        innermostTrap->errorCode_ = event->error_code;
    }
    // Outside a trap the error concerns a window that went away between a request and its
    // handling, such as a preview host closed while a frame was on its way: nothing to do.
    return 0;
}

std::unique_ptr<Connection> Connection::Open(const char* name, std::string& error) {
    const char* shown = name != nullptr ? name : std::getenv("DISPLAY");
    ::Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        error = std::string("cannot open the X display \"") + (shown != nullptr ? shown : "") +
                "\"; set DISPLAY to a running X server or GLIMMERKINS_DISPLAY=headless";
        return nullptr;
    }
    XSetErrorHandler(RecordError);
    XSetIOErrorHandler(ServerLost);
    return std::unique_ptr<Connection>(new Connection(display));
}

Connection::~Connection() {
    XCloseDisplay(display_);
}

bool Connection::Local() const {
    // ":N", "unix:N" and a socket path reach a server on this machine; "host:N" goes over
    // the network, "localhost:N" included (a forwarded connection ends on another machine).
    const char* name = DisplayString(display_);
    if (name == nullptr) {
        return false;
    }
    return name[0] == ':' || name[0] == '/' || std::strncmp(name, "unix:", 5) == 0;
}

Atom Connection::Intern(const char* name) const {
    return XInternAtom(display_, name, False);
}

ErrorTrap::ErrorTrap(::Display* display) : display_(display), outer_(innermostTrap) {
    innermostTrap = this;
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    innermostTrap = outer_;
}

bool ErrorTrap::Failed() {
    XSync(display_, False);
    return failed_;
}

}  // namespace standin::x11
