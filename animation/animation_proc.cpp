#include "animation/animation_proc.h"

#include "animation/bitmap_bounce.h"
#include "animation/bitmap_trails.h"
#include "animation/random_blit.h"
#include "animation/title_banner.h"
#include "host/dismissal_filter.h"
#include "host/saver_host_state.h"
#include "settings/picture_catalogue.h"
#include "settings/settings_store.h"

LONG ActiveMode = RandomBlit;
UINT AnimationTimerId = 0;
PictureSurface PreviewPictureSurface;
PictureSurface TitleBannerSurface;

// interval = base − step × speed for each mode.
struct TimerIntervalRule {
    LONG mode;
    DWORD base;
    DWORD step;
};

constexpr TimerIntervalRule TimerIntervalRules[] = {
    {RandomBlit, 2200, 200},
    {BitmapTrails, 220, 20},
    {BitmapBounce, 11, 1},
};

bool AnimationTimerInterval(LONG mode, LONG speed, UINT& interval) {
    for (const TimerIntervalRule& rule : TimerIntervalRules) {
        if (rule.mode == mode) {
            // The speed comes unbounded from the settings file. Unsigned arithmetic wraps
            // modulo 2^32, giving the bits of the signed result without its overflow.
            interval = rule.base - rule.step * static_cast<DWORD>(speed);
            return true;
        }
    }
    return false;
}

static LRESULT HandOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DismissalFilter(window, message, wParam, lParam);
}

static void LoadStillPicture(PictureSurface& target, WORD resource) {
    SelectIntoNewSurface(target, LoadPicture(SaverHostState.moduleInstance, resource));
}

static void StartAnimationTimer(HWND window) {
    UINT interval = 0;
    if (AnimationTimerInterval(ActiveMode, SaverSettings.redrawSpeed, interval)) {
        AnimationTimerId = static_cast<UINT>(SetTimer(window, AnimationTimerIdentifier, interval, nullptr));
    }
}

static LRESULT OnCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LoadSettingsFileNames();
    if (ReadSettings() == 0) {
        // The report destroys the window; the steps below still run and their calls on the
        // gone window fail harmlessly.
        ReportInitError(window, "ReadFromIni Failed!");
    }
    ActiveMode = SaverSettings.selectedMode;
    StartAnimationTimer(window);
    LoadSelectedPicture(window);
    LoadStillPicture(PreviewPictureSurface, PreviewPictureResource);
    LoadStillPicture(TitleBannerSurface, TitleBannerResource);
    return HandOn(window, message, wParam, lParam);
}

static LRESULT OnDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (AnimationTimerId != 0) {
        KillTimer(window, AnimationTimerId);
    }
    return HandOn(window, message, wParam, lParam);
}

// Takes the window's own surface (the same one every time, kept after release) and measures
// the client area, for this message and for the paints that follow it.
static void TakeWindowSurface(HWND window) {
    WindowSurface = GetDC(window);
    GetClientRect(window, &ClientArea);
}

static LRESULT OnEraseBackground(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TakeWindowSurface(window);
    FillRect(WindowSurface, &ClientArea, BlackBrush());
    ReleaseDC(window, WindowSurface);
    return HandOn(window, message, wParam, lParam);
}

// A window narrower than the threshold shows the still preview picture and is left unpainted
// on purpose: the paint request keeps coming, which holds back every tick.
static LRESULT OnPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (ClientArea.right >= PaintThreshold) {
        DrawTitleBanner(WindowSurface, ClientArea, TitleBannerSurface);
        return HandOn(window, message, wParam, lParam);
    }
    StretchBlt(WindowSurface, 0, 0, PreviewPictureWidth, PreviewPictureHeight, PreviewPictureSurface.surface, 0, 0,
               PreviewPictureWidth, PreviewPictureHeight, SRCCOPY);
    return 1;
}

static void RunModeTick() {
    switch (ActiveMode) {
        case RandomBlit:
            RandomBlitTick(TitleBannerSurface);
            break;
        case BitmapTrails:
            BitmapTrailsTick();
            break;
        case BitmapBounce:
            BitmapBounceTick(TitleBannerSurface);
            break;
        default:
            break;  // no such mode: nothing is drawn
    }
}

// Any timer identifier runs one tick.
static LRESULT OnTimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TakeWindowSurface(window);
    RunModeTick();
    ReleaseDC(window, WindowSurface);
    return HandOn(window, message, wParam, lParam);
}

LRESULT AnimationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(window, message, wParam, lParam);
        case WM_DESTROY:
            return OnDestroy(window, message, wParam, lParam);
        case WM_PAINT:
            return OnPaint(window, message, wParam, lParam);
        case WM_ERASEBKGND:
            return OnEraseBackground(window, message, wParam, lParam);
        case WM_TIMER:
            return OnTimer(window, message, wParam, lParam);
        default:
            return HandOn(window, message, wParam, lParam);
    }
}
