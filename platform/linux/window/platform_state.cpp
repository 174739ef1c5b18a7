#include "platform/linux/window/platform_state.h"

namespace standin {

PlatformState::PlatformState() {
    DisplayChoice choice = MakeDisplay();
    clock_ = std::move(choice.clock);
    display_ = std::move(choice.display);
    pointer_.position = POINT{display_->ScreenWidth() / 2, display_->ScreenHeight() / 2};
}

PlatformState& Platform() {
    // Made on first use and never destroyed: windows may still be used by handlers that
    // run while the process ends.
    static PlatformState* state = new PlatformState();
    return *state;
}

}  // namespace standin
