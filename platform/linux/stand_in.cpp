// Start here for the stand-in: the composition root. It alone builds the clock, the display,
// the window manager's state and the module table, registers the built-in window classes and
// components, and defines the accessors through which each layer reaches its own state. The
// layers, bottom to top: system/, drawing/, resources/, window/, controls/, dialogs/,
// components/, display/; each folder's main file says where to start reading it.
#include "platform/linux/stand_in.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/components/components.h"
#include "platform/linux/controls/controls.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/dialogs/dialog_table.h"
#include "platform/linux/drawing/drawing_state.h"
#include "platform/linux/resources/module_table.h"
#include "platform/linux/system/clock.h"
#include "platform/linux/system/front_door.h"
#include "platform/linux/system/process.h"
#include "platform/linux/system/system_state.h"
#include "platform/linux/window/display.h"
#include "platform/linux/window/window_manager_state.h"
#include "platform/platform.h"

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

// ---- Process start: the Linux conventions of the command line -----------------------------

namespace standin {

namespace {

constexpr int NoDisplayStatus = 2;
constexpr int RefusedStatus = 255;

[[noreturn]] void EndStart(const FrontDoorPlan& plan) {
    std::fputs(plan.output.c_str(), stdout);
    std::fputs(plan.error.c_str(), stderr);
    std::fflush(nullptr);
    std::exit(*plan.exitStatus);
}

[[noreturn]] void RefuseStart(int status, const std::string& why) {
    std::fprintf(stderr, "glimmerkins: %s\n", why.c_str());
    std::fflush(nullptr);
    std::exit(status);
}

bool PasswordsOffered() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

}  // namespace

std::vector<std::string> ProcessStartArguments() {
    FrontDoorPlan plan = ReadFrontDoor(ReadOwnArguments(), std::getenv("XSCREENSAVER_WINDOW"));
    if (plan.exitStatus) {
        EndStart(plan);
    }
    if (plan.preview == PreviewPlace::DisplayRoot) {
        const std::optional<std::uint32_t> root = CurrentDisplay().RootWindowNumber();
        if (!root) {
            const char* display = std::getenv("DISPLAY");
            if (display == nullptr || *display == '\0') {
                RefuseStart(NoDisplayStatus, "-root needs an X display, and DISPLAY is not set");
            }
            RefuseStart(RefusedStatus, "-root needs the X11 display; the headless display has no root window");
        }
        PlacePreview(plan, *root);
    }
    for (const SettingForRun& setting : plan.settings) {
        System().profileOverrides.Set(setting.fileName, setting.section, setting.key, setting.value);
    }
    // The switch parser refuses without a word; say why here, where stderr is at hand.
    const SwitchRequest request = ReadSwitchRequest(plan.arguments);
    std::string why = WhySwitchesAreRefused(request, PasswordsOffered());
    if (why.empty() && request.kind == SwitchRequest::Kind::Preview &&
        !IsWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.number)))) {
        why = "there is no window " + DescribeWindow(request.number) + " to run the preview in";
    }
    if (!why.empty()) {
        std::fprintf(stderr, "glimmerkins: %s\n", why.c_str());
    }
    return plan.arguments;
}

}  // namespace standin
