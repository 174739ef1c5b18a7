// The connection to the X server, and a trap that turns the server's errors about windows of
// other programs (gone at any moment) into results instead of ending the process.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace standin::x11 {

class Connection {
public:
    // Opens the server that `name` (or DISPLAY, when null) names; null with the reason in
    // `error` when it cannot be reached. Installs the process's error handlers: an error
    // outside a trap is ignored (it concerns a window that went away), and a lost server
    // ends the process with status 1 and a message.
    static std::unique_ptr<Connection> Open(const char* name, std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    ::Display* get() const { return display_; }
    int screen() const { return DefaultScreen(display_); }
    ::Window root() const { return RootWindow(display_, screen()); }
    int fd() const { return ConnectionNumber(display_); }
    // True when the server runs on this machine, so that shared memory can reach it.
    bool Local() const;
    Atom Intern(const char* name) const;

private:
    explicit Connection(::Display* display) : display_(display) {}
    ::Display* display_;
};

// While one lives, the server's errors are recorded here instead of being ignored. Failed()
// first waits for the server to answer every request sent so far.
class ErrorTrap {
public:
    explicit ErrorTrap(::Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool Failed();
    unsigned char errorCode() const { return errorCode_; }

private:
    friend int RecordError(::Display*, XErrorEvent*);
    ::Display* display_;
    ErrorTrap* outer_;
    bool failed_ = false;
    unsigned char errorCode_ = 0;
};

}  // namespace standin::x11
