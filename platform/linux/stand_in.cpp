// Start here for the stand-in: the composition root. It alone builds the clock, the display and
// the window manager's state, registers the built-in window classes, and ties them together.
#include "platform/linux/controls/controls.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/dialogs/dialog_table.h"
#include "platform/linux/window/platform_state.h"

namespace standin {

PlatformState::PlatformState() {
    DisplayChoice choice = MakeDisplay();
    clock_ = std::move(choice.clock);
    display_ = std::move(choice.display);
    pointer_.position = POINT{display_->ScreenWidth() / 2, display_->ScreenHeight() / 2};
}

ControlsState& Controls() {
    static ControlsState* state = new ControlsState();
    return *state;
}

DialogTable& Dialogs() {
    static DialogTable* table = new DialogTable();
    return *table;
}

PlatformState& Platform() {
    // Made on first use and never destroyed: windows may still be used by handlers that
    // run while the process ends.
    static PlatformState* state = new PlatformState();
    // The platform's own window classes exist from the start, as they do on the platform.
    // Registering them uses the platform state itself, so the flag is set first.
    static bool classesRegistered = false;
    if (!classesRegistered) {
        classesRegistered = true;
        RegisterControlClasses();
        RegisterDialogClasses();
    }
    return *state;
}

}  // namespace standin
