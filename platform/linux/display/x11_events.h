// The server's events, each handed to one short handler through a table indexed by event
// type: input becomes the window manager's input, the rest is news for the mirrors.
#pragma once

#include <X11/Xlib.h>

#include <array>

#include "platform/linux/display/x11_mirrors.h"
#include "platform/linux/display/x11_server.h"

namespace standin::x11 {

class EventTranslator {
public:
    EventTranslator(const Server& server, Mirrors& mirrors) : server_(server), mirrors_(mirrors) {}

    // True when the event was handled (input went to the window manager, or news was taken).
    bool Handle(XEvent& event);
    // Pointer and key events: handed on one at a time, once earlier input's messages are taken.
    static bool IsInput(int type);
    // After a batch of events: when our focus went away, whether to another program (which
    // takes the activation) is judged once the queue is read, since the focus may come back.
    void SettleFocus();

private:
    using Handler = bool (EventTranslator::*)(XEvent&);
    static const std::array<Handler, LASTEvent> handlers_;

    bool OnKey(XEvent& event);
    bool OnButton(XEvent& event);
    bool OnMotion(XEvent& event);
    bool OnExpose(XEvent& event);
    bool OnMap(XEvent& event);
    bool OnUnmap(XEvent& event);
    bool OnDestroy(XEvent& event);
    bool OnConfigure(XEvent& event);
    bool OnFocusIn(XEvent& event);
    bool OnFocusOut(XEvent& event);
    bool OnClientMessage(XEvent& event);
    bool OnPictureRead(XEvent& event);  // MIT-SHM's completion, an extension event
    bool OnVisibility(XEvent& event);
    // Input sent by another program (XSendEvent), or input while a locking run lacks its
    // grabs, is dropped.
    bool InputCounts(const XEvent& event) const;
    // News the root gives of other windows while the full-screen saver watches its stacking.
    bool IsNewsOfTheRoot(const XEvent& event) const;
    bool OnNewsOfTheRoot(XEvent& event);

    const Server& server_;
    Mirrors& mirrors_;
    bool focusLost_ = false;
};

}  // namespace standin::x11
