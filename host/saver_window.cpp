/*
 * Creates the saver's window, either full screen or as a child filling a preview parent, and runs
 * its message loop until the window is destroyed. SaverWindowProc handles creation, destruction,
 * painting, ticks, input, system commands and help requests, then hands the rest to AnimationProc;
 * once closeApproved is set, painting, ticks and input stop reaching the animation. Shared state
 * lives in SaverHostState: isPreview is set before creation so every handler sees it, and the
 * input-method context detached at WM_CREATE is restored at WM_DESTROY. A full-screen start first
 * defers to a saver already running, and otherwise loads the password verifier before creating its
 * window.
 */
#include "host/saver_window.h"

#include "animation/animation_proc.h"
#include "host/password_hooks.h"
#include "host/saver_host_state.h"

namespace {

// CS_OWNDC gives the window a private device context whose settings persist between paints.
constexpr UINT SaverClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
constexpr DWORD FullScreenStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD PreviewStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
constexpr WORD SaverIconResource = 100;
// The exit code of a run whose window could not be made: no quit request ever comes then,
// and reporting 0 would pass the failure off as a normal end.
constexpr INT WindowFailedResult = -1;

// Every message this procedure does not finish goes to the animation.
LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return AnimationProc(window, message, wParam, lParam);
}

// The input method is only borrowed when it is already in the process; it is never loaded
// for the saver.
void DetachInputMethod(HWND window) {
    SaverHostState.imeModule = GetModuleHandleA("IMM32.DLL");
    if (SaverHostState.imeModule == nullptr) {
        return;
    }
    SaverHostState.associateImeContext =
        reinterpret_cast<ImmAssociateContextProc>(GetProcAddress(SaverHostState.imeModule, "ImmAssociateContext"));
    if (SaverHostState.associateImeContext != nullptr) {
        // Passing a null context detaches the window from the input method; the previous context
        // is kept so it can be put back at destruction.
        SaverHostState.savedImeContext = SaverHostState.associateImeContext(window, nullptr);
    }
}

void RestoreInputMethod(HWND window) {
    // Restores only when a context was actually saved.
    if (SaverHostState.imeModule != nullptr && SaverHostState.associateImeContext != nullptr &&
        SaverHostState.savedImeContext != nullptr) {
        SaverHostState.associateImeContext(window, SaverHostState.savedImeContext);
    }
}

void HidePointerOverFullScreen() {
    if (!SaverHostState.isPreview) {
        SetCursor(nullptr);
    }
}

LRESULT OnCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DetachInputMethod(window);
    // Pointer travel that dismisses the saver is measured from where the pointer was when the
    // window appeared.
    GetCursorPos(&SaverHostState.cursorBaseline);
    HidePointerOverFullScreen();
    return PassOn(window, message, wParam, lParam);
}

LRESULT OnDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    RestoreInputMethod(window);
    // The quit message ends RunMessageLoop, and its 0 becomes this run's result.
    PostQuitMessage(0);
    return PassOn(window, message, wParam, lParam);
}

// The title identifies a running saver to later starts; nobody may change it.
LRESULT OnSetText(HWND, UINT, WPARAM, LPARAM) {
    // Returning without passing the message on leaves the title unchanged.
    return 0;
}

LRESULT OnPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // After approval the animation no longer draws; default handling only completes the paint.
    if (SaverHostState.closeApproved) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    HidePointerOverFullScreen();
    return PassOn(window, message, wParam, lParam);
}

LRESULT OnTimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (SaverHostState.closeApproved) {
        return 0;
    }
    // Yields the rest of the time slice to other ready threads before each frame.
    Sleep(0);
    return PassOn(window, message, wParam, lParam);
}

LRESULT OnInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (SaverHostState.closeApproved) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return PassOn(window, message, wParam, lParam);
}

// Task switching and a nested saver start must not get past the full-screen saver.
LRESULT OnSysCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Swallowed only for the full-screen saver; a preview passes them on.
    if (!SaverHostState.isPreview && (wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW || wParam == SC_SCREENSAVE)) {
        return 0;
    }
    return PassOn(window, message, wParam, lParam);
}

// Help belongs to the program that shows the preview.
LRESULT OnHelpRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!SaverHostState.isPreview) {
        return PassOn(window, message, wParam, lParam);
    }
    const HWND parent = GetParent(window);
    if (parent != nullptr && IsWindow(parent)) {
        // Forwarded with wParam replaced by the parent's own handle; 1 is returned even when there
        // is no parent to receive it.
        PostMessageA(parent, message, reinterpret_cast<WPARAM>(parent), lParam);
    }
    return 1;
}

WNDCLASSA SaverWindowClass() {
    WNDCLASSA windowClass{};
    windowClass.style = SaverClassStyle;
    windowClass.lpfnWndProc = SaverWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = SaverHostState.moduleInstance;
    windowClass.hIcon = LoadIconA(SaverHostState.moduleInstance, MAKEINTRESOURCEA(SaverIconResource));
    windowClass.hCursor = nullptr;
    // No class cursor, so the pointer stays hidden unless something sets it.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = SaverClassName;
    return windowClass;
}

// A second full-screen start hands over to the saver that already runs.
bool ForwardToRunningSaver() {
    // Matched by class name and the full-screen title together.
    const HWND running = FindWindowA(SaverClassName, FullScreenTitle);
    if (running != nullptr && IsWindow(running)) {
        SetForegroundWindow(running);
        return true;
    }
    return false;
}

INT RunMessageLoop() {
    MSG msg{};
    BOOL got;
    // GetMessageA returns -1 on error and 0 once WM_QUIT is retrieved.
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1) {
            return WindowFailedResult;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // wParam of WM_QUIT carries the code given to PostQuitMessage.
    return static_cast<INT>(msg.wParam);
}

}  // namespace

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(window, message, wParam, lParam);
        case WM_DESTROY:
            return OnDestroy(window, message, wParam, lParam);
        case WM_SETTEXT:
            return OnSetText(window, message, wParam, lParam);
        case WM_PAINT:
            return OnPaint(window, message, wParam, lParam);
        case WM_TIMER:
            return OnTimer(window, message, wParam, lParam);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            return OnInput(window, message, wParam, lParam);
        case WM_SYSCOMMAND:
            return OnSysCommand(window, message, wParam, lParam);
        case WM_HELP:
        case WM_CONTEXTMENU:
            return OnHelpRequest(window, message, wParam, lParam);
        default:
            return PassOn(window, message, wParam, lParam);
    }
}

INT RunSaverWindow(HWND parent) {
    const WNDCLASSA windowClass = SaverWindowClass();
    int width;
    int height;
    DWORD style;
    DWORD exStyle;
    LPCSTR title;
    if (parent != nullptr) {
        RECT client{};
        GetClientRect(parent, &client);
        // A client rectangle starts at 0,0, so right and bottom are the width and height.
        width = client.right;
        height = client.bottom;
        // Set before creation, so that WM_CREATE already sees a preview.
        SaverHostState.isPreview = TRUE;
        title = PreviewTitle;
        style = PreviewStyle;
        exStyle = 0;
    } else {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
        style = FullScreenStyle;
        title = FullScreenTitle;
        exStyle = WS_EX_TOPMOST;
        // Checked before the verifier is loaded, so a forwarded start loads nothing and returns 0.
        if (ForwardToRunningSaver()) {
            return 0;
        }
        LoadPasswordVerifier();
    }

    INT result = WindowFailedResult;
    HWND created = nullptr;
    // If registration or creation fails, result stays WindowFailedResult and no loop runs.
    if (RegisterClassA(&windowClass) != 0) {
        created = CreateWindowExA(exStyle, SaverClassName, title, style, 0, 0, width, height, parent, nullptr,
                                  SaverHostState.moduleInstance, nullptr);
        // Recorded even when creation returned null.
        SaverHostState.saverWindow = created;
    }
    if (created != nullptr) {
        if (parent == nullptr) {
            // Only the full-screen window takes the foreground; a preview leaves focus with its
            // parent.
            SetForegroundWindow(created);
        }
        result = RunMessageLoop();
    }
    // Runs on every path past the forwarding check, including failed creation.
    UnloadPasswordVerifier();
    return result;
}
