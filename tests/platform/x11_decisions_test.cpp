// The X11 display's decisions that need no server: which kind of X window shows a window,
// frame pacing, what the server's destroy and configure news mean for our windows, focus
// changes, the work left for after event handling, and a key event's virtual key.
#include <gtest/gtest.h>
// X's headers after Google Test's: their macros (None) clash with its names.
#include <X11/X.h>
#include <X11/keysym.h>

#include <optional>
#include <vector>

#include "platform/linux/display/x11_decisions.h"
#include "platform/linux/display/x11_keys.h"

namespace {

using namespace standin::x11;
using standin::WindowPlace;
using standin::WindowView;

// Lets cases name windows by number without creating any. The handles are only compared, never
// used as windows.
HWND Handle(std::uintptr_t value) {
    return reinterpret_cast<HWND>(value);
}

// RECT has no equality operator, so the fields are compared one by one.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(X11Decisions, EachWindowIsShownByTheRightKindOfXWindow) {
    constexpr int W = 640;
    constexpr int H = 480;
    struct Case {
        const char* what;
        WindowPlace place;
        HWND parent;
        HWND owner;
        RECT rect;
        bool topmost;
        bool captioned;
        std::optional<MirrorKind> kind;
    };
    const HWND owner = Handle(0x20010);
    // The two foreign-parent cases differ only in the parent handle. MirrorKindOf gives a Preview
    // for one and nothing for the other. Among top-level windows, topmost and covering all of the
    // W x H screen (even past its edges) gives FullScreen. One pixel short, or not topmost, gives
    // Dialog. An owned window without a caption is a Popup even when topmost, and with a caption
    // it is a Dialog.
    const Case cases[] = {
        {"a control inside a dialog", WindowPlace::InOurWindow, owner, nullptr, {0, 0, W, H}, false, false, {}},
        {"a preview in an X window",
         WindowPlace::InForeignWindow,
         Handle(0x400001),
         nullptr,
         {0, 0, 90, 60},
         false,
         false,
         MirrorKind::Preview},
        {"a child of a handle no X window has",
         WindowPlace::InForeignWindow,
         Handle(0x20000000),
         nullptr,
         {0, 0, 90, 60},
         false,
         false,
         {}},
        {"the topmost saver over the screen",
         WindowPlace::TopLevel,
         nullptr,
         nullptr,
         {0, 0, W, H},
         true,
         false,
         MirrorKind::FullScreen},
        {"a topmost window beyond every edge",
         WindowPlace::TopLevel,
         nullptr,
         nullptr,
         {-5, -5, W + 5, H + 5},
         true,
         false,
         MirrorKind::FullScreen},
        {"a topmost window one pixel short",
         WindowPlace::TopLevel,
         nullptr,
         nullptr,
         {0, 0, W - 1, H},
         true,
         false,
         MirrorKind::Dialog},
        {"a screen-sized window not on top",
         WindowPlace::TopLevel,
         nullptr,
         nullptr,
         {0, 0, W, H},
         false,
         false,
         MirrorKind::Dialog},
        {"an owned window without caption (a drop-down list)",
         WindowPlace::TopLevel,
         nullptr,
         owner,
         {10, 10, 80, 90},
         false,
         false,
         MirrorKind::Popup},
        {"a topmost drop-down list",
         WindowPlace::TopLevel,
         nullptr,
         owner,
         {10, 10, 80, 90},
         true,
         false,
         MirrorKind::Popup},
        {"an owned dialog with a caption",
         WindowPlace::TopLevel,
         nullptr,
         owner,
         {10, 10, 300, 200},
         false,
         true,
         MirrorKind::Dialog},
        {"an unowned window without caption",
         WindowPlace::TopLevel,
         nullptr,
         nullptr,
         {10, 10, 300, 200},
         false,
         false,
         MirrorKind::Dialog},
    };
    for (const Case& c : cases) {
        WindowView view;
        view.place = c.place;
        view.parent = c.parent;
        view.owner = c.owner;
        view.rect = c.rect;
        view.topmost = c.topmost;
        view.captioned = c.captioned;
        EXPECT_EQ(MirrorKindOf(view, W, H), c.kind) << c.what;
    }
}

TEST(X11Decisions, FramesGoOutAtMostOncePerRefresh) {
    struct Case {
        const char* what;
        bool needed;
        std::uint64_t now;
        std::uint64_t nextAllowed;
        PresentDecision expected;
    };
    // With nothing new, nothing is sent and nextAllowed is kept. New pictures at or after
    // nextAllowed go out at once and push nextAllowed to now + FrameInterval. New pictures that
    // come too soon are held, with dueAt set to nextAllowed.
    const Case cases[] = {
        {"nothing new", false, 100, 90, {false, std::nullopt, 90}},
        {"nothing new within a frame", false, 100, 110, {false, std::nullopt, 110}},
        {"new pictures, free to send", true, 100, 90, {true, std::nullopt, 100 + FrameInterval}},
        {"new pictures exactly when allowed", true, 100, 100, {true, std::nullopt, 100 + FrameInterval}},
        {"new pictures too soon", true, 100, 110, {false, 110, 110}},
    };
    for (const Case& c : cases) {
        PresentDecision got = DecidePresent(c.needed, c.now, c.nextAllowed);
        EXPECT_EQ(got.now, c.expected.now) << c.what;
        EXPECT_EQ(got.dueAt, c.expected.dueAt) << c.what;
        EXPECT_EQ(got.nextAllowed, c.expected.nextAllowed) << c.what;
    }
}

TEST(X11Decisions, DrawingEveryMillisecondSendsOneFramePerRefresh) {
    std::uint64_t nextAllowed = 0;
    std::vector<std::uint64_t> sent;
    // Pictures are new every millisecond, yet frames go out only at 0, 16, 32 and 48, so this
    // expectation holds only with a FrameInterval of 16.
    for (std::uint64_t now = 0; now < 50; ++now) {
        PresentDecision decision = DecidePresent(true, now, nextAllowed);
        nextAllowed = decision.nextAllowed;
        if (decision.now) {
            sent.push_back(now);
        } else {
            EXPECT_EQ(decision.dueAt, std::optional<std::uint64_t>(nextAllowed)) << "at " << now;
        }
    }
    EXPECT_EQ(sent, (std::vector<std::uint64_t>{0, 16, 32, 48}));
}

TEST(X11Decisions, WaitingWakesForTheEarlierOfDeadlineAndFrame) {
    using Time = std::optional<std::uint64_t>;
    struct Case {
        Time deadline;
        Time frame;
        Time expected;
    };
    // WakeUpAt is the earlier of the two times when both are given, the one given when only one
    // is, and none when neither is.
    const Case cases[] = {
        {{}, {}, {}}, {50, {}, 50}, {{}, 40, 40}, {50, 40, 40}, {30, 40, 30}, {40, 40, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WakeUpAt(c.deadline, c.frame), c.expected);
    }
}

TEST(X11Decisions, AFrameDueShortlyBeforeTheCallersDeadlineWaitsForIt) {
    using Time = std::optional<std::uint64_t>;
    struct Case {
        const char* what;
        Time deadline;
        Time frame;
        Time expected;
    };
    // A frame falls due at 40 and the deadline at 44. The test expects the wake at 44, so the
    // frame waits for the deadline. It waits at most FrameWaitsForDeadline, inclusive: one
    // millisecond beyond that, the frame's own time wins.
    const Case cases[] = {
        {"no frame", 50, {}, 50},
        {"no deadline", {}, 40, 40},
        {"deadline first", 30, 40, 30},
        {"together", 40, 40, 40},
        {"deadline just after", 44, 40, 44},
        {"deadline at the most it waits", 40 + FrameWaitsForDeadline, 40, 40 + FrameWaitsForDeadline},
        {"deadline too late", 41 + FrameWaitsForDeadline, 40, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallerWakeUpAt(c.deadline, c.frame), c.expected) << c.what;
    }
}

// A saver ticking every 10 ms with the frame pacing: each wake-up is a tick, no frame waits
// more than half a refresh, and no two frames come within one refresh.
TEST(X11Decisions, TicksEveryTenMillisecondsWakeOnlyForTicks) {
    std::uint64_t nextAllowed = 0;
    std::optional<std::uint64_t> frameDue;
    std::uint64_t now = 0;
    std::vector<std::uint64_t> wakes;
    std::vector<std::uint64_t> sent;
    std::uint64_t nextTick = 0;
    // Traced: at 0 a tick sends and nextAllowed becomes 16. At 10 a tick is too soon and the frame
    // is due at 16. CallerWakeUpAt(20, 16) waits for the tick at 20, which sends and moves
    // nextAllowed to 36. So frames go at 0, 20, ..., 180, ten before 200, each wake falling on a
    // tick.
    while (now < 200) {
        if (now == nextTick) {
            nextTick += 10;  // the tick draws
            PresentDecision decision = DecidePresent(true, now, nextAllowed);
            nextAllowed = decision.nextAllowed;
            frameDue = decision.dueAt;
            if (decision.now) {
                sent.push_back(now);
            }
        } else if (frameDue && now >= *frameDue) {
            PresentDecision decision = DecidePresent(true, now, nextAllowed);
            nextAllowed = decision.nextAllowed;
            frameDue = decision.dueAt;
            sent.push_back(now);
        }
        // nextTick is always given as the deadline, so a wake time always exists.
        std::optional<std::uint64_t> wake = CallerWakeUpAt(nextTick, frameDue);
        ASSERT_TRUE(wake.has_value());
        now = *wake;
        wakes.push_back(now);
    }
    for (std::uint64_t wake : wakes) {
        EXPECT_EQ(wake % 10, 0u) << "a wake-up at " << wake << " that is no tick";
    }
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_GE(sent[i] - sent[i - 1], FrameInterval);
        EXPECT_LE(sent[i] - sent[i - 1], FrameInterval + FrameWaitsForDeadline);
    }
    EXPECT_EQ(sent.size(), 10u);  // one frame every other tick
}

TEST(X11Decisions, ADestroyedServerWindowEndsOnlyPreviewsThatLivedInIt) {
    constexpr XId Root = 0x100;
    constexpr XId Host = 0x400001;
    constexpr XId Mine = 0x600001;
    struct Case {
        const char* what;
        MirrorPlace mirror;
        XId gone;
        bool xwindowGone;
        bool endWindow;
    };
    // MirrorPlace holds the kind, the mirror's own X window (0 when not yet shown) and the X
    // window it lives in. Losing the host ends a preview, but its own X window is only reported
    // gone when that exact window was destroyed. Dialogs and full-screen windows lose their X
    // window but go on. A reported 0 matches no mirror, not even one whose own X window is 0.
    const Case cases[] = {
        {"a preview's host goes", {MirrorKind::Preview, Mine, Host}, Host, false, true},
        {"a preview's own X window goes", {MirrorKind::Preview, Mine, Host}, Mine, true, true},
        {"a preview not yet shown, its host goes", {MirrorKind::Preview, 0, Host}, Host, false, true},
        {"some other window goes", {MirrorKind::Preview, Mine, Host}, 0x700001, false, false},
        {"a dialog's X window goes", {MirrorKind::Dialog, Mine, Root}, Mine, true, false},
        {"the full-screen window goes", {MirrorKind::FullScreen, Mine, Root}, Mine, true, false},
        {"a mirror without X window, window 0 reported", {MirrorKind::Dialog, 0, Root}, 0, false, false},
    };
    for (const Case& c : cases) {
        DestroyOutcome got = AfterServerDestroy(c.mirror, c.gone);
        EXPECT_EQ(got.xwindowGone, c.xwindowGone) << c.what;
        EXPECT_EQ(got.endWindow, c.endWindow) << c.what;
    }
}

TEST(X11Decisions, PreviewsFollowTheirHostsSizeAndDialogsTheWindowManagersMoves) {
    constexpr XId Host = 0x400001;
    const MirrorPlace preview{MirrorKind::Preview, 0x600001, Host};
    // A configure of the preview's host gives the preview a rectangle at 0,0 of the host's new
    // size. A configure of any other window, or for a mirror that is not a preview, gives nothing.
    std::optional<RECT> resized = PreviewSizeAfterConfigure(preview, Host, 320, 200);
    ASSERT_TRUE(resized);
    EXPECT_TRUE(Same(*resized, RECT{0, 0, 320, 200}));
    EXPECT_FALSE(PreviewSizeAfterConfigure(preview, 0x600001, 320, 200)) << "its own X window, not the host";
    EXPECT_FALSE(PreviewSizeAfterConfigure(MirrorPlace{MirrorKind::Dialog, 0x600001, Host}, Host, 320, 200));

    struct Case {
        const char* what;
        RECT placed;
        POINT onServer;
        std::optional<RECT> expected;
    };
    // FollowMove gives nothing when the server's position equals where the window was placed.
    // Otherwise it moves the rectangle to that position and keeps its 100 x 60 size: (40, 60)
    // gives {40, 60, 140, 120}.
    const Case cases[] = {
        {"where we put it", {10, 20, 110, 80}, {10, 20}, {}},
        {"moved by a window manager", {10, 20, 110, 80}, {40, 60}, RECT{40, 60, 140, 120}},
        {"moved off the screen's origin", {10, 20, 110, 80}, {-30, -5}, RECT{-30, -5, 70, 55}},
    };
    for (const Case& c : cases) {
        std::optional<RECT> got = FollowMove(c.placed, c.onServer);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_TRUE(Same(*got, *c.expected)) << c.what;
        }
    }
}

// A window another client raised gets the windows it owns back above it, through chains of
// owners, in our order; an owner cycle ends.
TEST(X11Decisions, WindowsOwnedByARestackedWindowGoBackAboveIt) {
    // Pairs of (window, owner), bottom first. 3 is owned by 2 and 4 by 3, so raising 2 brings back
    // 3 and then 4, in list order. 7 and 8 own each other: raising 7 returns 8 once and stops.
    const std::vector<std::pair<HWND, HWND>> bottomFirst = {
        {Handle(1), nullptr},   {Handle(2), nullptr},   {Handle(3), Handle(2)}, {Handle(5), nullptr},
        {Handle(4), Handle(3)}, {Handle(6), Handle(5)}, {Handle(7), Handle(8)}, {Handle(8), Handle(7)},
    };
    const struct {
        std::uintptr_t raised;
        std::vector<HWND> owned;
    } cases[] = {
        {2, {Handle(3), Handle(4)}}, {3, {Handle(4)}}, {4, {}}, {1, {}}, {5, {Handle(6)}}, {7, {Handle(8)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OwnedToRaiseAbove(Handle(c.raised), bottomFirst), c.owned) << "raised " << c.raised;
    }
}

TEST(X11Decisions, OnlyRealFocusChangesCount) {
    struct Case {
        int mode;
        int detail;
        bool in;
        bool out;
    };
    // Only a normal change from an ancestor or a nonlinear window counts as gaining focus. A
    // change while grabbed counts only as losing it. Grab and ungrab changes, and changes to
    // inferior windows or the pointer, count as neither.
    const Case cases[] = {
        {NotifyNormal, NotifyAncestor, true, true},         {NotifyNormal, NotifyNonlinear, true, true},
        {NotifyNormal, NotifyInferior, false, false},       {NotifyNormal, NotifyPointer, false, false},
        {NotifyWhileGrabbed, NotifyNonlinear, false, true}, {NotifyGrab, NotifyNonlinear, false, false},
        {NotifyUngrab, NotifyNonlinear, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FocusInCounts(c.mode, c.detail), c.in) << "mode " << c.mode << " detail " << c.detail;
        EXPECT_EQ(FocusOutCounts(c.mode, c.detail), c.out) << "mode " << c.mode << " detail " << c.detail;
    }

    constexpr XId Root = 0x100;
    // Focus counts as gone to another program only when it lands on a window that is neither ours
    // nor the root. None and PointerRoot do not count.
    EXPECT_TRUE(FocusWentToAnotherProgram(0x700001, Root, false));
    EXPECT_FALSE(FocusWentToAnotherProgram(0x600001, Root, true)) << "one of ours";
    EXPECT_FALSE(FocusWentToAnotherProgram(Root, Root, false)) << "back to the root while ours swap";
    EXPECT_FALSE(FocusWentToAnotherProgram(None, Root, false));
    EXPECT_FALSE(FocusWentToAnotherProgram(PointerRoot, Root, false));
}

TEST(X11Decisions, DeferredWorkPlacesFirstInOrderThenEndsLastAskedFirst) {
    const HWND a = Handle(0x20010);
    const HWND b = Handle(0x20011);
    const HWND c = Handle(0x20012);
    using What = DeferredWork::Step::What;
    struct Op {
        enum { Place, End, Forget } kind;
        HWND window;
    };
    struct Expected {
        What what;
        HWND window;
    };
    struct Case {
        const char* what;
        std::vector<Op> ops;
        std::vector<Expected> steps;
    };
    // Next gives every Place in the order asked, then every End in reverse order: a and then c
    // were ended, so c ends first. Forget drops all of a window's steps, and a window asked twice
    // gets both steps.
    const Case cases[] = {
        {"nothing asked", {}, {}},
        {"places then ends, whatever the order asked",
         {{Op::End, a}, {Op::Place, b}, {Op::End, c}, {Op::Place, a}},
         {{What::Place, b}, {What::Place, a}, {What::End, c}, {What::End, a}}},
        {"a window gone meanwhile is left alone",
         {{Op::Place, a}, {Op::End, a}, {Op::Place, b}, {Op::Forget, a}},
         {{What::Place, b}}},
        {"the same window asked twice", {{Op::End, a}, {Op::End, a}}, {{What::End, a}, {What::End, a}}},
    };
    for (const Case& k : cases) {
        DeferredWork work;
        for (const Op& op : k.ops) {
            if (op.kind == Op::Place) {
                work.Place(op.window, RECT{0, 0, 10, 10});
            } else if (op.kind == Op::End) {
                work.End(op.window);
            } else {
                work.Forget(op.window);
            }
        }
        // Empty is false exactly when Next still has steps to give, and true once they are
        // drained.
        EXPECT_EQ(work.Empty(), k.steps.empty()) << k.what;
        std::vector<Expected> got;
        while (std::optional<DeferredWork::Step> step = work.Next()) {
            got.push_back(Expected{step->what, step->window});
        }
        ASSERT_EQ(got.size(), k.steps.size()) << k.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].what, k.steps[i].what) << k.what << " step " << i;
            EXPECT_EQ(got[i].window, k.steps[i].window) << k.what << " step " << i;
        }
        EXPECT_TRUE(work.Empty()) << k.what;
    }
}

TEST(X11Decisions, StepsAskedWhileWorkingAreDoneInTheSameRound) {
    const HWND a = Handle(0x20010);
    const HWND b = Handle(0x20011);
    DeferredWork work;
    work.Place(a, RECT{0, 0, 10, 10});
    std::optional<DeferredWork::Step> first = work.Next();
    ASSERT_TRUE(first);
    // A step asked for between two Next calls comes out in the same drain, without starting over.
    work.End(b);  // placing `a` ended another window's host, say
    std::optional<DeferredWork::Step> second = work.Next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->what, DeferredWork::Step::What::End);
    EXPECT_EQ(second->window, b);
    EXPECT_FALSE(work.Next());
}

TEST(X11Decisions, KeypadDigitsFollowNumLock) {
    struct Case {
        const char* what;
        unsigned long shifted;
        unsigned long plain;
        UINT expected;
    };
    // Num Lock shows in the shifted symbol: KP_1 gives VK_NUMPAD1, and KP_End with Num Lock off
    // gives VK_END. A shifted digit gives the unshifted digit's key. A symbol named only by the
    // shifted state is used when the plain one is NoSymbol. A dead key gives 0.
    const Case cases[] = {
        {"keypad 1 with Num Lock", XK_KP_1, XK_KP_End, VK_NUMPAD0 + 1},
        {"keypad 1 without Num Lock", XK_KP_End, XK_KP_End, VK_END},
        {"shifted letter", XK_A, XK_a, 'A'},
        {"shifted digit gives the digit's key", XK_exclam, XK_1, '1'},
        {"a symbol only the shifted state names", XK_Return, NoSymbol, VK_RETURN},
        {"no key of the platform's", XK_dead_grave, NoSymbol, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOfEvent(c.shifted, c.plain), c.expected) << c.what;
    }
}

}  // namespace

TEST(X11Decisions, ALockingRunWaitsForBothGrabsThenRefusesAPlainRunGoesWithout) {
    using Next = GrabDecision::Next;
    struct Case {
        bool locking;
        bool held;
        bool heldBefore;
        std::uint64_t waited;
        bool noted;
        Next next;
        std::uint64_t retryIn;
        bool note;
    };
    // Held grabs finish at once, whatever the wait. A locking run retries every GrabRetryInterval
    // until LockGrabPatience, then refuses to lock, unless the grab was held before and lost,
    // which retries for good. A plain run switches to PlainGrabRetryInterval at PlainGrabPatience
    // and notes it only when not already noted.
    const Case cases[] = {
        {true, true, false, 0, false, Next::Done, 0, false},
        {false, true, false, 9000, false, Next::Done, 0, false},
        {true, false, false, 0, false, Next::RetryLater, GrabRetryInterval, false},
        {true, false, false, LockGrabPatience - 1, false, Next::RetryLater, GrabRetryInterval, false},
        {true, false, false, LockGrabPatience, false, Next::RefuseToLock, 0, false},
        // Lost after it was held: the lock stays and keeps trying.
        {true, false, true, LockGrabPatience * 10, false, Next::RetryLater, GrabRetryInterval, false},
        {false, false, false, PlainGrabPatience - 1, false, Next::RetryLater, GrabRetryInterval, false},
        {false, false, false, PlainGrabPatience, false, Next::RetryLater, PlainGrabRetryInterval, true},
        {false, false, false, LockGrabPatience * 10, true, Next::RetryLater, PlainGrabRetryInterval, false},
    };
    // A large start leaves room for since - 1 in the clock-went-back check without unsigned
    // wrap-around.
    const std::uint64_t since = 100'000;
    for (const Case& c : cases) {
        GrabDecision decision = DecideGrab(c.locking, c.held, c.heldBefore, since + c.waited, since, c.noted);
        SCOPED_TRACE(testing::Message() << "locking " << c.locking << " held " << c.held << " waited " << c.waited);
        EXPECT_EQ(decision.next, c.next);
        // retryAt is checked only for RetryLater, as no other outcome schedules a retry.
        if (c.next == Next::RetryLater) {
            EXPECT_EQ(decision.retryAt, since + c.waited + c.retryIn);
        }
        EXPECT_EQ(decision.noteRunningWithout, c.note);
    }
    // A clock that went back counts as no wait at all.
    EXPECT_EQ(DecideGrab(true, false, false, since - 1, since, false).next, Next::RetryLater);
}

TEST(X11Decisions, OnlyAShownWindowOfAnotherProgramAboveTheSaverMakesItRiseAgain) {
    constexpr XId Saver = 10;
    struct Case {
        const char* what;
        std::vector<StackedWindow> bottomFirst;
        bool raise;
    };
    // Each entry is an X id, whether the window is ours, and whether it is shown. Only a shown
    // window that is not ours, above the saver, makes it rise. Our own prompt above it, a hidden
    // window, or a saver absent from the stack give false.
    const Case cases[] = {
        {"saver on top", {{1, false, true}, {Saver, true, true}}, false},
        {"our prompt above it", {{1, false, true}, {Saver, true, true}, {11, true, true}}, false},
        {"another program's window above", {{Saver, true, true}, {11, true, true}, {2, false, true}}, true},
        {"a hidden one above", {{Saver, true, true}, {2, false, false}}, false},
        {"saver not on the screen", {{1, false, true}, {2, false, true}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OtherWindowAbove(c.bottomFirst, Saver), c.raise) << c.what;
    }
}
