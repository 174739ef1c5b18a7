// Start here for the stand-in: the composition root. It alone builds the clock, the display,
// the window manager's state and the module table, registers the built-in window classes and
// components, and defines the accessors through which each layer reaches its own state. The
// layers, bottom to top: system/, drawing/, resources/, window/, controls/, dialogs/,
// components/, display/; each folder's main file says where to start reading it.
#include "platform/linux/stand_in.h"

#include <cstdio>
#include <cstdlib>

#include "platform/linux/components/components.h"
#include "platform/linux/controls/controls.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/dialogs/dialog_table.h"
#include "platform/linux/drawing/drawing_state.h"
#include "platform/linux/resources/module_table.h"
#include "platform/linux/system/clock.h"
#include "platform/linux/system/system_state.h"
#include "platform/linux/window/display.h"
#include "platform/linux/window/window_manager_state.h"

namespace standin {

namespace {

// What needs the display: the clock it runs on, the display itself, and the window manager
// whose windows it shows.
struct Screen {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Display> display;
    WindowManagerState windowManager;
};

// Each part below is made on first use and never destroyed: handlers that run while the
// process ends may still use windows, drawing objects, registry keys and modules. The screen is made apart
// from the rest, so that a program that never shows a window never opens a display.
Screen* screen = nullptr;
bool screenUnderConstruction = false;

void RegisterBuiltinWindowClasses() {
    // The controls a dialog template names and the dialog class; they exist from the start,
    // as they do on the platform.
    RegisterControlClasses();
    RegisterDialogClasses();
}

Screen& TheScreen() {
    if (screen != nullptr) {
        return *screen;
    }
    if (screenUnderConstruction) {
        // A display or the window manager reached back for the screen while it was being made.
        std::fputs("glimmerkins: the stand-in's screen was used while it was being made\n", stderr);
        std::abort();
    }
    screenUnderConstruction = true;
    DisplayChoice choice = MakeDisplay();
    auto* made = new Screen{std::move(choice.clock), std::move(choice.display), {}};
    made->windowManager.pointer.position = POINT{made->display->ScreenWidth() / 2, made->display->ScreenHeight() / 2};
    screen = made;
    screenUnderConstruction = false;
    // Registering goes through the platform's own functions, which reach the window manager
    // through the accessors below: so it follows once the screen is in place.
    RegisterBuiltinWindowClasses();
    return *screen;
}

ModuleTable* MakeModuleTable() {
    auto* table = new ModuleTable();
    // The platform's own components can be loaded by name from the start.
    for (BuiltinComponent& component : PlatformComponents()) {
        table->RegisterBuiltin(component.fileName, std::move(component.exports));
    }
    return table;
}

}  // namespace

ControlsState& Controls() {
    static ControlsState* state = new ControlsState();
    return *state;
}

DialogTable& Dialogs() {
    static DialogTable* table = new DialogTable();
    return *table;
}

SystemState& System() {
    static SystemState* state = new SystemState();
    return *state;
}

DrawingState& Drawing() {
    static DrawingState* state = MakeDrawingState();
    return *state;
}

text::FontCache& text::Fonts() {
    static FontCache* cache = MakeFontCache();
    return *cache;
}

Clock& SystemClock() {
    return *TheScreen().clock;
}

ModuleTable& Modules() {
    static ModuleTable* table = MakeModuleTable();
    return *table;
}

WindowManagerState& WindowManager() {
    return TheScreen().windowManager;
}

Display& CurrentDisplay() {
    return *TheScreen().display;
}

void ReplaceDisplay(std::unique_ptr<Display> display) {
    TheScreen().display = std::move(display);
}

}  // namespace standin
