// The animation procedure on a real (headless) window: set-up from the settings file, the
// timer, erase, paint and ticks.
#include "animation/animation_proc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "../platform/fresh_windows_directory.h"
#include "animation/bitmap_bounce.h"
#include "animation/bitmap_trails.h"
#include "animation/random_blit.h"
#include "animation/saver_random.h"
#include "host/saver_host_state.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/system/clock.h"
#include "platform/linux/window/window_internals.h"
#include "platform/linux/window/window_manager_state.h"

namespace {

// The expected intervals follow base × (11 − speed) in 32-bit arithmetic, with bases 200, 20 and 1
// for the three modes: speed 5 gives 200 × 6 = 1200, 20 × 6 = 120 and 6; speed 11 gives 0, and
// speed 12 gives −200, handed over as 2^32 − 200.
TEST(AnimationTimerInterval, SignedArithmeticHandedOverWithTheSameBits) {
    struct Case {
        LONG speed;
        UINT randomBlit, bitmapTrails, bitmapBounce;
    };
    const Case cases[] = {
        {1, 2000, 200, 10},
        {5, 1200, 120, 6},
        {10, 200, 20, 1},
        {0, 2200, 220, 11},
        {-1, 2400, 240, 12},
        {11, 0, 0, 0},
        {12, 0xFFFFFFFFu - 199, 0xFFFFFFFFu - 19, 0xFFFFFFFFu},
        // Products past the 32-bit range: 200 × (2^31 − 1) leaves −200 in 32 bits, and so on.
        {INT32_MAX, 2400, 240, 0x8000000Cu},
        {INT32_MIN, 2200, 220, 0x8000000Bu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed);
        UINT interval = 0;
        // A false return would leave interval holding the previous case's value, so the case stops
        // there rather than comparing it.
        ASSERT_TRUE(AnimationTimerInterval(RandomBlit, c.speed, interval));
        EXPECT_EQ(interval, c.randomBlit);
        ASSERT_TRUE(AnimationTimerInterval(BitmapTrails, c.speed, interval));
        EXPECT_EQ(interval, c.bitmapTrails);
        ASSERT_TRUE(AnimationTimerInterval(BitmapBounce, c.speed, interval));
        EXPECT_EQ(interval, c.bitmapBounce);
    }
    // Modes outside the three known ones must return false without writing, so the value set here
    // has to survive all three calls.
    UINT untouched = 1234;
    for (LONG mode : {0, 4, -1}) {
        EXPECT_FALSE(AnimationTimerInterval(mode, 5, untouched)) << "mode " << mode;
    }
    EXPECT_EQ(untouched, 1234u);
}

// A window driven by AnimationProc alone, with its settings file in a fresh directory.
class AnimationWindow : public testing::Test {
protected:
    // Every test starts in mode 1 with no timer and fresh per-mode and random state, because these
    // globals outlive each window and each test.
    void SetUp() override {
        // Runs the windowing layer without a screen, at 1024 × 768.
        setenv("GLIMMERKINS_DISPLAY", "headless:1024x768", 1);
        SaverHostState.moduleInstance = GetModuleHandleA(nullptr);
        ActiveMode = RandomBlit;
        AnimationTimerId = 0;
        RandomBlitState = RandomBlitStateRecord{};
        TrailsState = TrailsStateRecord{};
        BounceState = BounceStateRecord{};
        SaverRandom = SaverRandomRecord{};
    }
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) {
            DestroyWindow(window_);
        }
    }

    // Writes the settings AnimationProc reads at creation. Selected Bitmap=1 keeps the frame sheet
    // to the program's own picture, as only numbers from 2 go to the add-on library. CS_OWNDC
    // gives the window one device context, so every GetDC below returns the surface the procedure
    // drew on.
    HWND MakeWindow(int mode, int speed, int width, int height) {
        home_.Write("vezodov.ini", "[Glimmerkins ScreenSaver]\r\nRedraw Speed=" + std::to_string(speed) +
                                       "\r\nSelected Bitmap=1\r\nSelected Mode=" + std::to_string(mode) + "\r\n");
        WNDCLASSA windowClass{};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = AnimationProc;
        windowClass.hInstance = SaverHostState.moduleInstance;
        windowClass.lpszClassName = "AnimationTestWindow";
        RegisterClassA(&windowClass);  // already there when tests share a process
        window_ = CreateWindowExA(0, "AnimationTestWindow", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                  nullptr, nullptr, SaverHostState.moduleInstance, nullptr);
        return window_;
    }

    // Milliseconds until the next timer falls due, if any runs.
    static std::optional<std::uint64_t> NextTimerIn() {
        // Due time minus the current clock, which does not move within these tests, so a timer set
        // for 500 ms reads back as 500.
        auto due = standin::WindowManager().timers.NextDue();
        if (!due) {
            return std::nullopt;
        }
        return *due - standin::SystemClock().Now();
    }

    static bool PaintPending(HWND window) {
        // PM_NOREMOVE: looking must not take the paint request away, or the checks before and
        // after WM_PAINT would disagree.
        MSG message{};
        return PeekMessageA(&message, window, WM_PAINT, WM_PAINT, PM_NOREMOVE) != 0;
    }

    // Every pixel of the window against what it should show.
    void ExpectWindowShows(const std::function<std::uint32_t(int, int)>& expected) {
        auto pixels = standin::SurfaceOfDc(GetDC(window_));
        ASSERT_TRUE(pixels);
        // Counts every wrong pixel but reports only the first five, so one misplaced picture does
        // not flood the log.
        int wrong = 0;
        for (int y = 0; y < pixels->height; ++y) {
            for (int x = 0; x < pixels->width; ++x) {
                if (pixels->PixelXrgb(x, y) != expected(x, y) && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixels->PixelXrgb(x, y)
                                  << ", expected " << expected(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // The colour of (x, y) of a picture copied 1:1 with its (sourceX, sourceY) at (left, top),
    // w × h, or black outside it.
    static std::function<std::uint32_t(int, int)> PictureAt(const PictureSurface& picture, int left, int top,
                                                            int sourceX, int sourceY, int w, int h) {
        // Read from the picture's own surface, so the expectation is whatever the loaded frame
        // sheet or banner holds, not fixed colours.
        auto pixels = standin::SurfaceOfDc(picture.surface);
        return [=](int x, int y) -> std::uint32_t {
            if (!pixels || x < left || y < top || x >= left + w || y >= top + h) {
                return 0;
            }
            return pixels->PixelXrgb(x - left + sourceX, y - top + sourceY);
        };
    }

    FreshWindowsDirectory home_;
    HWND window_ = nullptr;
};

// Each case makes a new window from a rewritten settings file; the timers match
// AnimationTimerInterval's table, e.g. mode 2 at speed 10 gives 20 × 1 = 20 ms and mode 3 at speed
// 1 gives 1 × 10 = 10 ms, while modes 0 and 4 start none.
TEST_F(AnimationWindow, CreationReadsTheSettingsStartsTheTimerAndLoadsThePictures) {
    struct Case {
        int mode, speed;
        std::optional<std::uint64_t> timerIn;
    };
    // The platform runs no timer faster than every 10 ms.
    const Case cases[] = {{1, 5, 1200}, {2, 10, 20}, {3, 1, 10}, {0, 5, std::nullopt}, {4, 5, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", speed " << c.speed);
        ASSERT_NE(MakeWindow(c.mode, c.speed, 400, 300), nullptr);
        EXPECT_EQ(ActiveMode, c.mode);
        EXPECT_EQ(NextTimerIn(), c.timerIn);
        EXPECT_EQ(AnimationTimerId != 0, c.timerIn.has_value());
        // The frame sheet's 640 × 360 and the 160- and 331-wide preview and banner are the sizes
        // of the program's own pictures.
        EXPECT_NE(FrameSheetSurface.surface, nullptr);
        EXPECT_EQ(FrameSheetSurface.width, 640);
        EXPECT_EQ(FrameSheetSurface.height, 360);
        ASSERT_TRUE(standin::SurfaceOfDc(PreviewPictureSurface.surface));
        EXPECT_EQ(standin::SurfaceOfDc(PreviewPictureSurface.surface)->width, 160);
        ASSERT_TRUE(standin::SurfaceOfDc(TitleBannerSurface.surface));
        EXPECT_EQ(standin::SurfaceOfDc(TitleBannerSurface.surface)->width, 331);
        // Shown at creation: erased, so the client area is measured and the surface taken.
        EXPECT_EQ(WindowSurface, GetDC(window_));
        EXPECT_EQ(ClientArea.right, 400);
        EXPECT_EQ(ClientArea.bottom, 300);
        // Destroying the window stops its timer; AnimationTimerId is cleared here so a value left
        // from this case cannot satisfy the next case's check.
        DestroyWindow(window_);
        EXPECT_EQ(NextTimerIn(), std::nullopt);
        AnimationTimerId = 0;
    }
}

TEST_F(AnimationWindow, DestructionStopsOnlyATimerItStarted) {
    // Handled directly, so that the window (and the platform's own clean-up) stays.
    MakeWindow(1, 5, 400, 300);
    ASSERT_TRUE(NextTimerIn().has_value());
    AnimationProc(window_, WM_DESTROY, 0, 0);
    EXPECT_EQ(NextTimerIn(), std::nullopt);

    // With no animation timer, a timer 1 that someone else set survives.
    DestroyWindow(window_);
    AnimationTimerId = 0;
    // Mode 4 starts no timer, so AnimationTimerId stays 0 for the destroy below.
    MakeWindow(4, 5, 400, 300);
    ASSERT_EQ(AnimationTimerId, 0u);
    SetTimer(window_, 1, 500, nullptr);
    AnimationProc(window_, WM_DESTROY, 0, 0);
    EXPECT_EQ(NextTimerIn(), 500u);
}

TEST_F(AnimationWindow, EraseBlacksOutTheWholeClientArea) {
    MakeWindow(4, 5, 300, 200);
    auto pixels = standin::SurfaceOfDc(GetDC(window_));
    ASSERT_TRUE(pixels);
    // White everywhere first, so any pixel the erase misses shows.
    std::fill(pixels->xrgb.begin(), pixels->xrgb.end(), 0xFFFFFFu);
    // Zeroed so the erase is also seen measuring the client area afresh.
    ClientArea = {0, 0, 0, 0};
    AnimationProc(window_, WM_ERASEBKGND, 0, 0);
    EXPECT_EQ(ClientArea.right, 300);
    EXPECT_EQ(ClientArea.bottom, 200);
    ExpectWindowShows([](int, int) { return 0u; });
}

TEST_F(AnimationWindow, PaintShowsTheBannerOrInNarrowWindowsOnlyThePreviewPicture) {
    struct Case {
        int width, height;
        bool banner;
    };
    // 200 wide is the narrowest window here that shows the banner; 152 × 112 is smaller than the
    // 160 × 120 preview, which is then cut off at the edges.
    const Case cases[] = {{200, 150, true}, {199, 150, false}, {152, 112, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        MakeWindow(4, 5, c.width, c.height);
        ASSERT_EQ(ClientArea.right, c.width);
        ASSERT_TRUE(PaintPending(window_));
        const LRESULT result = SendMessageA(window_, WM_PAINT, 0, 0);
        if (c.banner) {
            // The banner is compared from (width / 2 − 164, height / 2 − 40); at 200 × 150 that is
            // (−64, 35), so its left part lies outside the window.
            ExpectWindowShows(PictureAt(TitleBannerSurface, c.width / 2 - 164, c.height / 2 - 40, 0, 0, 330, 82));
            EXPECT_FALSE(PaintPending(window_)) << "handed on: the default handling marks it painted";
        } else {
            ExpectWindowShows(PictureAt(PreviewPictureSurface, 0, 0, 0, 0, 160, 120));
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(PaintPending(window_)) << "not handed on: the paint request stays";
        }
        DestroyWindow(window_);
    }
}

TEST_F(AnimationWindow, EveryTimerMessageRunsOneTickOfTheActiveMode) {
    struct Case {
        int mode, speed, ticks;
        int left, top, sourceX, sourceY, w, h;  // the last thing drawn
    };
    const Case cases[] = {
        {1, 5, 1, 41, 227, 0, 0, 160, 120},  // frame 0 at the first random place
        {2, 5, 2, 20, 20, 0, 0, 640, 360},   // the whole sheet, on top of its first copy
        {3, 7, 2, 7, 7, 0, 0, 160, 120},     // frame 0 moved once, over the banner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        MakeWindow(c.mode, c.speed, 800, 600);
        for (int tick = 0; tick < c.ticks; ++tick) {
            SendMessageA(window_, WM_TIMER, 77 + tick, 0);  // any identifier
        }
        const auto expected = PictureAt(FrameSheetSurface, c.left, c.top, c.sourceX, c.sourceY, c.w, c.h);
        auto pixels = standin::SurfaceOfDc(GetDC(window_));
        ASSERT_TRUE(pixels);
        int wrong = 0;
        // Only the rectangle drawn last is checked, clipped to the 800 × 600 window; drawing from
        // earlier ticks elsewhere is allowed.
        for (int y = c.top; y < c.top + c.h && y < 600; ++y) {
            for (int x = c.left; x < c.left + c.w && x < 800; ++x) {
                wrong += pixels->PixelXrgb(x, y) != expected(x, y);
            }
        }
        EXPECT_EQ(wrong, 0);
        DestroyWindow(window_);
    }
    // The state records outlive the windows and each mode touches only its own: one Random Blit
    // tick leaves its frame number at 1, and Bounce at speed 7 shows (7, 7) on its second tick and
    // stores 14 for the next.
    EXPECT_EQ(RandomBlitState.frameCounter.frameNumber, 1);
    EXPECT_EQ(TrailsState.positionX, 20);
    EXPECT_EQ(BounceState.positionX, 14);
}

// Mode 4 is none of the three: a tick draws nothing, so the window stays black as its erase left
// it.
TEST_F(AnimationWindow, UnknownModeDrawsNothing) {
    MakeWindow(4, 5, 400, 300);
    SendMessageA(window_, WM_TIMER, 1, 0);
    ExpectWindowShows([](int, int) { return 0u; });
    EXPECT_EQ(SaverRandom.state, 1u);
}

}  // namespace
