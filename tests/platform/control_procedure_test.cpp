// The class procedure the controls share: one state object per window from WM_NCCREATE to
// WM_NCDESTROY, listed messages to their handlers, the rest to DefWindowProcA.
#include "platform/linux/controls/control_procedure.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/linux/testing/test_support.h"

namespace {

// A private message, listed in CountedMessages so it reaches OnCount.
constexpr UINT CountMessage = WM_USER + 1;

struct CountedState {
    // alive counts states not yet destroyed and made counts every construction, so a test can tell
    // one state per window from a leak or a second creation.
    static inline int alive = 0;
    static inline int made = 0;
    int count = 0;
    // Set by OnCreate, proving the state already exists when WM_CREATE is handled.
    bool createdWithState = false;

    CountedState() {
        ++alive;
        ++made;
    }
    ~CountedState() { --alive; }
};

LRESULT OnCreate(HWND, CountedState& state, WPARAM, LPARAM) {
    state.createdWithState = true;
    return 0;
}

// Returns the new count, so successive SendMessageA results show each window keeps its own state.
LRESULT OnCount(HWND, CountedState& state, WPARAM, LPARAM) {
    return ++state.count;
}

constexpr standin::ControlMessage<CountedState> CountedMessages[] = {
    {WM_CREATE, OnCreate},
    {CountMessage, OnCount},
};

class ControlProcedureTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin::testing::UseHeadlessDisplay(320, 240);
        CountedState::alive = 0;
        CountedState::made = 0;
        WNDCLASSA windowClass{};
        windowClass.lpszClassName = "CountedControl";
        // The procedure is the template instantiated for this state type and message table.
        windowClass.lpfnWndProc = standin::ControlProcedure<CountedState, CountedMessages>;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    HWND Control() {
        // Every control starts with the text "first", which the default-handling test replaces.
        return CreateWindowExA(0, "CountedControl", "first", WS_CHILD, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    }
    HWND parent = nullptr;
};

TEST_F(ControlProcedureTest, EachWindowKeepsOneStateUntilItIsDestroyed) {
    HWND one = Control();
    HWND two = Control();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(CountedState::alive, 2);
    EXPECT_TRUE(standin::ControlState<CountedState>(one)->createdWithState);
    EXPECT_EQ(SendMessageA(one, CountMessage, 0, 0), 1);
    EXPECT_EQ(SendMessageA(one, CountMessage, 0, 0), 2);
    EXPECT_EQ(SendMessageA(two, CountMessage, 0, 0), 1);

    DestroyWindow(one);
    EXPECT_EQ(CountedState::alive, 1);
    DestroyWindow(parent);  // takes its remaining child with it
    EXPECT_EQ(CountedState::alive, 0);
    // Two windows made exactly two states, and both were destroyed.
    EXPECT_EQ(CountedState::made, 2);
}

TEST_F(ControlProcedureTest, UnlistedMessagesGetTheDefaultHandling) {
    HWND control = Control();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("second")));
    char text[16] = {};
    // DefWindowProcA answers WM_GETTEXT with the copied length without the terminator: 6 for
    // "second".
    EXPECT_EQ(SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 6);
    EXPECT_STREQ(text, "second");
}

}  // namespace
