// Runs a batch of scenarios on the real platform, one after another in one process, so that the
// platform starts once for the whole batch. Each line of the batch file is one scenario, fields
// separated by tabs:
//   ID  SETTINGS  ADDON  ACTIONS  COMMAND-LINE
// SETTINGS is a file whose bytes become the Windows directory's settings file before the start,
// ADDON one that becomes the add-on library there ("-": none). ACTIONS, separated by commas,
// are done in order once the program shows a window: "press:N" clicks control N of the
// program's dialog, "choose:N:I" picks entry I of its drop-down list N, "key:VK" presses and
// releases a key, "move" moves the pointer far, "wait:MS" waits. COMMAND-LINE is what follows
// the program's quoted path on its command line (tabs included).
// For each scenario the driver writes "ID STATUS MS" to RESULTS/statuses.txt, where STATUS is
// the exit code, "running" when the program was still running at the bound (it is then ended),
// or "nostart", and MS the scenario's time in milliseconds; and the settings file's bytes after the run to
// RESULTS/ID.ini, if there is one.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr DWORD WindowBoundMs = 4000;
constexpr DWORD ExitBoundMs = 4000;
constexpr char SettingsFileName[] = "vezodov.ini";
constexpr char AddonFileName[] = "zuzuzud.dll";

struct Scenario {
    std::string id;
    std::string settings;
    std::string addon;
    std::string actions;
    std::string arguments;
};

// At most `limit` parts: the last one keeps whatever separators it holds.
std::vector<std::string> SplitOn(const std::string& text, char separator, std::size_t limit = 1000) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < limit) {
        const auto end = text.find(separator, start);
        if (end == std::string::npos) {
            break;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Handles whatever is sent to this thread while waiting, so that no other program blocks on it.
void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Waits for the process to end for at most `bound` milliseconds; true when it ended.
bool WaitForEnd(HANDLE process, DWORD bound) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= bound) {
            return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        }
        const DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE, bound - elapsed, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            return true;
        }
        PumpMessages();
    }
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK TakeVisibleWindowOf(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The program's first visible top-level window, waited for with a bound; null when the
// program ended first or showed none.
HWND WaitForWindow(const PROCESS_INFORMATION& started) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < WindowBoundMs) {
        WindowSearch search{started.dwProcessId, nullptr};
        EnumWindows(TakeVisibleWindowOf, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            return search.found;
        }
        if (WaitForEnd(started.hProcess, 20)) {
            return nullptr;
        }
    }
    return nullptr;
}

// The key's press and release, posted to the window that has the keyboard focus in the
// program's thread, as the platform's input queue would deliver them. (Injected input reaches
// only the foreground window, which a program on a screen without a window manager may not
// become.)
void PressKey(HWND window, WORD key) {
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof(thread);
    HWND target = window;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread)) {
        target = thread.hwndFocus != nullptr    ? thread.hwndFocus
                 : thread.hwndActive != nullptr ? thread.hwndActive
                                                : window;
    }
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(target, WM_KEYDOWN, key, scan | 1);
    PostMessageA(target, WM_KEYUP, key, scan | 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

// A long move towards the middle of the screen, so that repeated moves never stop at its edge.
void MovePointerFar() {
    POINT at = {};
    GetCursorPos(&at);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = at.x < GetSystemMetrics(SM_CXSCREEN) / 2 ? 200 : -200;
    input.mi.dy = at.y < GetSystemMetrics(SM_CYSCREEN) / 2 ? 150 : -150;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof(INPUT));
}

void DoAction(HWND window, HANDLE process, const std::string& action) {
    const auto colon = action.find(':');
    const std::string verb = action.substr(0, colon);
    const int value = colon == std::string::npos ? 0 : std::atoi(action.c_str() + colon + 1);
    if (verb == "press") {
        // What a click on the control gives its dialog.
        HWND control = GetDlgItem(window, value);
        if (control != nullptr) {
            PostMessageA(control, BM_CLICK, 0, 0);
        }
    } else if (verb == "choose") {
        // What picking the entry with the mouse gives the dialog: the new selection, then the
        // list's notice to its owner.
        const auto second = action.find(':', colon + 1);
        const int entry = second == std::string::npos ? 0 : std::atoi(action.c_str() + second + 1);
        HWND list = GetDlgItem(window, value);
        if (list != nullptr) {
            SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(value, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        }
    } else if (verb == "key") {
        PressKey(window, static_cast<WORD>(value));
    } else if (verb == "move") {
        // A program under load may take the first move for where the pointer rests; it gets
        // up to three, each after the last was taken in.
        for (int move = 0; move < 3 && !WaitForEnd(process, move == 0 ? 0 : 300); ++move) {
            MovePointerFar();
        }
    } else if (verb == "wait") {
        WaitForEnd(process, static_cast<DWORD>(value));
    }
    // Let the program take in what was just done before the next action.
    WaitForEnd(process, 100);
}

std::string InWindowsDirectory(const char* name) {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\" + name;
}

std::string WindowsSettingsPath() {
    return InWindowsDirectory(SettingsFileName);
}

std::string RunScenario(const std::string& program, const Scenario& scenario) {
    // A saver ended at the bound leaves the platform's "a saver runs" flag set, which the next
    // start would see: each scenario starts with it clear.
    BOOL previous = FALSE;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
    const std::string settings = WindowsSettingsPath();
    DeleteFileA(settings.c_str());
    if (scenario.settings != "-" && !CopyFileA(scenario.settings.c_str(), settings.c_str(), FALSE)) {
        return "nosettings";
    }
    const std::string addon = InWindowsDirectory(AddonFileName);
    DeleteFileA(addon.c_str());
    if (scenario.addon != "-" && !CopyFileA(scenario.addon.c_str(), addon.c_str(), FALSE)) {
        return "noaddon";
    }
    std::string commandLine = "\"" + program + "\"";
    if (!scenario.arguments.empty()) {
        commandLine += " " + scenario.arguments;
    }
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    // Wine on a busy machine now and then fails a start that succeeds a moment later; only a
    // start that keeps failing is reported.
    bool running = false;
    for (int attempt = 0; attempt < 3 && !running; ++attempt) {
        if (attempt > 0) {
            Sleep(500);
        }
        std::vector<char> line = writable;
        running = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &started) != FALSE;
    }
    if (!running) {
        return "nostart";
    }
    if (!scenario.actions.empty() && scenario.actions != "-") {
        HWND window = WaitForWindow(started);
        if (window != nullptr) {
            for (const std::string& action : SplitOn(scenario.actions, ',')) {
                DoAction(window, started.hProcess, action);
            }
        }
    }
    std::string status = "running";
    if (WaitForEnd(started.hProcess, ExitBoundMs)) {
        DWORD code = 0;
        GetExitCodeProcess(started.hProcess, &code);
        status = std::to_string(code);
    } else {
        TerminateProcess(started.hProcess, 1);
        WaitForSingleObject(started.hProcess, INFINITE);
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: scenario_driver PROGRAM BATCH RESULTS\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string results = argv[3];
    std::ifstream batch(argv[2], std::ios::binary);
    if (!batch) {
        std::fprintf(stderr, "scenario_driver: cannot read %s\n", argv[2]);
        return 2;
    }
    std::ofstream statuses(results + "\\statuses.txt", std::ios::binary);
    std::string line;
    while (std::getline(batch, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto fields = SplitOn(line, '\t', 5);
        if (fields.size() != 5) {
            continue;
        }
        const Scenario scenario{fields[0], fields[1], fields[2], fields[3], fields[4]};
        const DWORD start = GetTickCount();
        const std::string status = RunScenario(program, scenario);
        CopyFileA(WindowsSettingsPath().c_str(), (results + "\\" + scenario.id + ".ini").c_str(), FALSE);
        DeleteFileA(WindowsSettingsPath().c_str());
        DeleteFileA(InWindowsDirectory(AddonFileName).c_str());
        statuses << scenario.id << ' ' << status << ' ' << GetTickCount() - start << '\n';
        statuses.flush();
    }
    return 0;
}
