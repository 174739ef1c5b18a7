// Prints the order in which a window gets the messages the saver depends on: creation and
// showing, erase and paint, timers held back by a pending paint, posted and sent messages,
// filtered peeks, the window's own surface, and destruction and the quit code. Built over
// the stand-in and over the real platform, the two outputs are compared line by line.
#include <cstdio>

#include "platform/platform.h"

namespace {

constexpr UINT ProbeTimer = 1;
constexpr UINT ProbeCustom = WM_APP + 5;
int paintsLeftUnvalidated = 3;
int ticks = 0;

const char* NameOf(UINT message) {
    switch (message) {
        case WM_CREATE:
            return "WM_CREATE";
        case WM_DESTROY:
            return "WM_DESTROY";
        case WM_SHOWWINDOW:
            return "WM_SHOWWINDOW";
        case WM_ACTIVATEAPP:
            return "WM_ACTIVATEAPP";
        case WM_ERASEBKGND:
            return "WM_ERASEBKGND";
        case WM_PAINT:
            return "WM_PAINT";
        case WM_TIMER:
            return "WM_TIMER";
        case WM_CLOSE:
            return "WM_CLOSE";
        case ProbeCustom:
            return "WM_APP+5";
        default:
            return nullptr;
    }
}

void Log(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const char* name = NameOf(message);
    if (name != nullptr) {
        // Losing the activation as the window goes is the platform's own affair: a note only.
        const bool variant = message == WM_ACTIVATEAPP && wParam == 0;
        std::printf("%s  %s", variant ? "note " : "", name);
        if (message == WM_SHOWWINDOW || message == WM_ACTIVATEAPP || message == ProbeCustom) {
            std::printf(" %d", wParam != 0 ? 1 : 0);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            // Left invalid a few times: the paint must come again, and no tick before it.
            if (paintsLeftUnvalidated > 0) {
                --paintsLeftUnvalidated;
                return 0;
            }
            break;
        case WM_TIMER:
            if (++ticks == 2) {
                KillTimer(window, ProbeTimer);
                Log("posting WM_APP+5 0, sending WM_APP+5 1");
                PostMessageA(window, ProbeCustom, 0, 0);
                SendMessageA(window, ProbeCustom, 1, 0);
                Log("sent");
            }
            return 0;
        case ProbeCustom:
            if (wParam == 0) {
                PostMessageA(window, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(7);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = ProbeProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "GlimmerkinsProbe";
    if (RegisterClassA(&windowClass) == 0) {
        Log("RegisterClassA failed");
        return 1;
    }

    // Filtered peek: only the later of two posted messages is taken.
    PostMessageA(nullptr, WM_USER + 1, 0, 0);
    PostMessageA(nullptr, WM_USER + 2, 0, 0);
    MSG peeked{};
    const BOOL gotSecond = PeekMessageA(&peeked, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE);
    std::printf("filtered peek: %d message WM_USER+%d\n", gotSecond, static_cast<int>(peeked.message - WM_USER));
    const BOOL gotFirst = PeekMessageA(&peeked, nullptr, 0, 0, PM_REMOVE);
    std::printf("plain peek: %d message WM_USER+%d\n", gotFirst, static_cast<int>(peeked.message - WM_USER));
    std::printf("queue empty: %d\n", PeekMessageA(&peeked, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE) == 0);

    Log("CreateWindowExA");
    const HWND window = CreateWindowExA(WS_EX_TOPMOST, "GlimmerkinsProbe", "Probe", WS_POPUP | WS_VISIBLE, 0, 0, 320,
                                        240, nullptr, nullptr, instance, nullptr);
    Log("CreateWindowExA returned");
    if (window == nullptr) {
        return 1;
    }

    const HDC first = GetDC(window);
    ReleaseDC(window, first);
    const HDC second = GetDC(window);
    std::printf("own surface kept: %d\n", first == second);
    ReleaseDC(window, second);

    // Below the platform's least interval: bounded, not refused.
    std::printf("timer set: %d\n", SetTimer(window, ProbeTimer, 1, nullptr) != 0);
    Log("message loop");
    MSG message{};
    BOOL result = 0;
    while ((result = GetMessageA(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    std::printf("GetMessageA %d, quit code %d, window gone %d\n", result, static_cast<int>(message.wParam),
                IsWindow(window) == 0);
    return 0;
}
