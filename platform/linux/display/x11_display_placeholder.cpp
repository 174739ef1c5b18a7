// Until the X11 display is built, a request for it is refused with a clear reason.
#include "platform/linux/display/x11_display_factory.h"

namespace standin {

std::unique_ptr<Display> MakeX11Display(Clock&, std::string& error) {
    error = "this build has no X11 display yet; set GLIMMERKINS_DISPLAY=headless";
    return nullptr;
}

}  // namespace standin
