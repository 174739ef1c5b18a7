/*
 * Checks the host's password handling: tick arithmetic that survives the 32-bit counter wrapping,
 * ConfirmClose pacing its asks and tidying the saver window's queue and pointer around them, the
 * saver-running flag, loading and unloading the verifier from the registry setting, and the
 * password change call. The verifier and changer used here are plain functions that record into
 * file-level structs, because the host reaches them through function pointers that carry no
 * context. Each fixture resets that record in SetUp. Time is moved with AdvanceClock, so the
 * pacing limits are checked to the exact tick.
 */
#include "host/password_hooks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "host/dismissal_filter.h"
#include "host/saver_host_state.h"
#include "host_test_window.h"
#include "platform/linux/system/modules.h"
#include "platform/linux/system/registry_file.h"
#include "platform/linux/system/screen_saver_running.h"

namespace {

using hosttest::CountPending;
using hosttest::WritePasswordSetting;
using standin::testing::AdvanceClock;
using standin::testing::PendingMessages;
using standin::testing::PointerHidden;

// One row: the tick readings at the start and end of an interval and the difference ElapsedTicks
// must give for them.
struct ElapsedCase {
    DWORD earlier;
    DWORD later;
    DWORD elapsed;
};

TEST(ElapsedTicks, StaysRightWhenTheCounterWraps) {
    // The difference is taken modulo 2^32. 0xFFFFFF9C lies 100 ticks before the wrap, so reaching
    // 100 takes 200 ticks and reaching 99 takes 199. A later reading below the earlier one never
    // gives a negative gap: 5 to 4 reads as 0xFFFFFFFF ticks, nearly a full turn of the counter.
    const ElapsedCase cases[] = {{0, 0, 0},          {100, 299, 199},        {100, 300, 200},
                                 {0xFFFFFFFF, 0, 1}, {0xFFFFFF9C, 100, 200}, {0xFFFFFF9C, 99, 199},
                                 {5, 4, 0xFFFFFFFF}};
    for (const ElapsedCase& c : cases) {
        // The streamed readings name the failing row, since every row fails on this same source
        // line.
        EXPECT_EQ(ElapsedTicks(c.earlier, c.later), c.elapsed) << c.earlier << " to " << c.later;
    }
}

// What the test's verifier does and saw.
struct VerifierRecord {
    // Returned by TestVerifier; FALSE by default, so an ask refuses unless the test says
    // otherwise.
    BOOL answer = FALSE;
    int calls = 0;
    // SaverHostState.askInProgress as it stood inside the verifier, showing whether the flag is up
    // during the ask.
    BOOL askInProgressSeen = FALSE;
    // Result of the WM_CLOSE sent from inside the ask; it stays -1 when none was sent, so it
    // cannot be mistaken for the expected 0.
    LRESULT nestedCloseResult = -1;
    bool sendNestedClose = false;
    bool showPointer = false;
    // Queue snapshots of the saver window and of the other window, taken during the ask, showing
    // what ConfirmClose removed before it called the verifier.
    std::vector<MSG> saverMessagesSeen;
    std::vector<MSG> otherMessagesSeen;
    // When set, the verifier also snapshots this window's queue.
    HWND other = nullptr;
};
// File-level because the verifier is a plain WINAPI function pointer with no room for context; the
// fixture replaces it with a fresh record before each test.
VerifierRecord verifierRecord;

// Records the call and the queues, then optionally re-enters the saver window and shows the
// pointer, so tests can see how ConfirmClose copes with work done inside the ask.
BOOL WINAPI TestVerifier(HWND saverWindow) {
    VerifierRecord& record = verifierRecord;
    ++record.calls;
    record.askInProgressSeen = SaverHostState.askInProgress;
    record.saverMessagesSeen = PendingMessages(saverWindow);
    if (record.other != nullptr) {
        record.otherMessagesSeen = PendingMessages(record.other);
    }
    // As a verifier's own dialog loop would: the user's input goes on reaching the saver.
    if (record.sendNestedClose) {
        record.nestedCloseResult = SendMessageA(saverWindow, WM_CLOSE, 0, 0);
    }
    // Shows the pointer as a password dialog would, so a test can check who hides it again
    // afterwards.
    if (record.showPointer) {
        hosttest::ShowPointer();
    }
    return record.answer;
}

class ConfirmCloseTest : public testing::Test {
protected:
    // The test window runs DismissalFilter, so a close sent to it during an ask passes through the
    // same filter as the saver's. The verifier is set so that ConfirmClose has something to ask.
    void SetUp() override {
        standin::testing::UseHeadlessDisplay();
        window = hosttest::MakeTestWindow(DismissalFilter);
        ASSERT_NE(window, nullptr);
        SaverHostState.saverWindow = window;
        SaverHostState.isWindows95Family = TRUE;
        SaverHostState.verifier = TestVerifier;
        // Every test starts with a FALSE answer, no calls and no nested actions.
        verifierRecord = VerifierRecord{};
    }

    HWND window = nullptr;
};

TEST_F(ConfirmCloseTest, WithoutAPasswordApprovesAtOnce) {
    SaverHostState.verifier = nullptr;
    EXPECT_TRUE(ConfirmClose(window));
    EXPECT_TRUE(SaverHostState.closeApproved);
    // 0xFFFFFFFF is the "no ask yet" mark, so approving without a verifier records no ask at all.
    EXPECT_EQ(SaverHostState.lastAskEndTick, 0xFFFFFFFFu);
}

TEST_F(ConfirmCloseTest, AsksAgainOnlyTwoHundredMillisecondsAfterTheLastAskEnded) {
    // The default FALSE answer refuses; the flag is up during the ask and down once it returns.
    EXPECT_FALSE(ConfirmClose(window));
    EXPECT_EQ(verifierRecord.calls, 1);
    EXPECT_TRUE(verifierRecord.askInProgressSeen);
    EXPECT_FALSE(SaverHostState.askInProgress);
    EXPECT_FALSE(SaverHostState.closeApproved);

    // The pause is counted from the end of the ask. At 199 ms the close is refused without calling
    // the verifier; at 200 ms the verifier is asked again, and a TRUE answer approves.
    AdvanceClock(199);
    EXPECT_FALSE(ConfirmClose(window));
    EXPECT_EQ(verifierRecord.calls, 1);
    AdvanceClock(1);
    verifierRecord.answer = TRUE;
    EXPECT_TRUE(ConfirmClose(window));
    EXPECT_EQ(verifierRecord.calls, 2);
    EXPECT_TRUE(SaverHostState.closeApproved);
}

TEST_F(ConfirmCloseTest, PacingHoldsAcrossTheTickCounterWrapping) {
    // End the first ask just before the 32-bit tick count wraps.
    AdvanceClock(static_cast<std::uint32_t>(0xFFFFFFF0u - (standin::testing::Now() & 0xFFFFFFFFu)));
    // The cast makes the step land on 0xFFFFFFF0 in the low 32 bits whatever the clock read
    // before, since the subtraction wraps; the assertion checks that GetTickCount reads those
    // bits.
    ASSERT_EQ(GetTickCount(), 0xFFFFFFF0u);
    EXPECT_FALSE(ConfirmClose(window));
    // 0xFFFFFFF0 plus 199 passes the wrap and reads 183, yet ElapsedTicks(0xFFFFFFF0, 183) is
    // still 199, so the close is refused without asking. One more tick reaches 200 and asks again,
    // and the FALSE answer refuses once more.
    AdvanceClock(199);
    ASSERT_LT(GetTickCount(), 0x100u);
    EXPECT_FALSE(ConfirmClose(window));
    EXPECT_EQ(verifierRecord.calls, 1);
    AdvanceClock(1);
    EXPECT_FALSE(ConfirmClose(window));
    EXPECT_EQ(verifierRecord.calls, 2);
}

// 0xFFFFFFFF marks "no ask yet"; an ask really ending on that tick still gets its pause.
TEST_F(ConfirmCloseTest, AnAskEndingOnTheLastTickBeforeTheWrapStillPauses) {
    AdvanceClock(static_cast<std::uint32_t>(0xFFFFFFFFu - (standin::testing::Now() & 0xFFFFFFFFu)));
    ASSERT_EQ(GetTickCount(), 0xFFFFFFFFu);
    // The first ask ends exactly on 0xFFFFFFFF. The immediate second call must not read that end
    // tick as the "no ask yet" mark, so it is refused without calling the verifier.
    EXPECT_FALSE(ConfirmClose(window));
    EXPECT_FALSE(ConfirmClose(window));
    EXPECT_EQ(verifierRecord.calls, 1);
    // 200 ms past that end, across the wrap, the pause is over and the verifier is asked again.
    AdvanceClock(200);
    EXPECT_FALSE(ConfirmClose(window));
    EXPECT_EQ(verifierRecord.calls, 2);
}

TEST_F(ConfirmCloseTest, DropsUpToTwoTicksOfTheSaverWindowAndNothingElse) {
    const HWND other = hosttest::MakeTestWindow(DefWindowProcA, "OtherTestWindow");
    verifierRecord.other = other;
    // Three timer ticks and one WM_USER go to the saver and one tick to another window; the
    // verifier's snapshots show what was left during the ask.
    for (int i = 0; i < 3; ++i) {
        PostMessageA(window, WM_TIMER, 1, 0);
    }
    PostMessageA(window, WM_USER, 0, 0);
    PostMessageA(other, WM_TIMER, 1, 0);
    ConfirmClose(window);
    ASSERT_EQ(verifierRecord.calls, 1);
    int saverTicks = 0;
    int saverUser = 0;
    for (const MSG& msg : verifierRecord.saverMessagesSeen) {
        saverTicks += msg.message == WM_TIMER ? 1 : 0;
        saverUser += msg.message == WM_USER ? 1 : 0;
    }
    // Two of the three ticks were removed. The WM_USER and the other window's tick stay.
    EXPECT_EQ(saverTicks, 1);
    EXPECT_EQ(saverUser, 1);
    EXPECT_EQ(CountPending(other, WM_TIMER), 1);
    ASSERT_EQ(verifierRecord.otherMessagesSeen.size(), 1u);
}

// Inside the ask the verifier sends WM_CLOSE. The filter answers 0 without a second ask, and the
// window survives. ConfirmClose does not destroy the window even when the answer approves.
TEST_F(ConfirmCloseTest, ACloseDuringTheAskIsRefusedWithoutASecondAsk) {
    verifierRecord.sendNestedClose = true;
    verifierRecord.answer = TRUE;
    EXPECT_TRUE(ConfirmClose(window));
    EXPECT_EQ(verifierRecord.calls, 1);
    EXPECT_EQ(verifierRecord.nestedCloseResult, 0);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(ConfirmCloseTest, ARefusalHidesThePointerTheVerifierShowed) {
    // A verifier that shows the pointer and refuses has it hidden again on return; once the close
    // is approved, the pointer is left shown.
    verifierRecord.showPointer = true;
    EXPECT_FALSE(ConfirmClose(window));
    EXPECT_TRUE(PointerHidden());

    AdvanceClock(200);
    verifierRecord.answer = TRUE;
    EXPECT_TRUE(ConfirmClose(window));
    EXPECT_FALSE(PointerHidden());
}

TEST(SaverRunningFlag, IsSetOnlyOnTheWindows95Family) {
    standin::testing::UseHeadlessDisplay();
    // Until isWindows95Family is TRUE, setting the flag leaves the platform state clear; after
    // that, TRUE and FALSE pass straight through.
    SetSaverRunningFlag(TRUE);
    EXPECT_FALSE(standin::ScreenSaverRunningState());
    SaverHostState.isWindows95Family = TRUE;
    SetSaverRunningFlag(TRUE);
    EXPECT_TRUE(standin::ScreenSaverRunningState());
    SetSaverRunningFlag(FALSE);
    EXPECT_FALSE(standin::ScreenSaverRunningState());
}

// The verifier is loaded from what the user's registry says, read as up to four little-endian
// bytes whatever the value's type.
struct RegistryCase {
    // Printed name of the row and of the generated test.
    const char* name;
    // Whether the setting is written at all; when false, type and data are ignored.
    bool present;
    DWORD type;
    std::vector<std::uint8_t> data;
    // Whether the loader must treat the value as a set password.
    bool password;
};

// gtest prints a failing parameter with this instead of dumping the struct's bytes.
void PrintTo(const RegistryCase& c, std::ostream* out) {
    *out << c.name;
}

class VerifierLoading : public testing::TestWithParam<RegistryCase> {
protected:
    // RegisterPasswordVerifier makes TestVerifier the entry the loader finds, so the registry
    // setting alone decides whether it is taken.
    void SetUp() override {
        standin::testing::UseHeadlessDisplay();
        SaverHostState.isWindows95Family = TRUE;
        hosttest::RegisterPasswordVerifier(TestVerifier);
    }
};

TEST_P(VerifierLoading, LoadsTheVerifierOnlyWhenAPasswordIsSet) {
    const RegistryCase& c = GetParam();
    if (c.present) {
        WritePasswordSetting(c.type, c.data);
    }
    LoadPasswordVerifier();
    // Loading sets the module handle, the verifier pointer and the platform's saver-running state
    // together, and only for a set password.
    EXPECT_EQ(SaverHostState.verifierModule != nullptr, c.password);
    EXPECT_EQ(SaverHostState.verifier == TestVerifier, c.password);
    EXPECT_EQ(standin::ScreenSaverRunningState(), c.password);

    // Unloading clears all three whether or not anything was loaded, and leaves no reference to
    // PASSWORD.CPL.
    UnloadPasswordVerifier();
    EXPECT_EQ(SaverHostState.verifierModule, nullptr);
    EXPECT_EQ(SaverHostState.verifier, nullptr);
    EXPECT_FALSE(standin::ScreenSaverRunningState());
    EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
}

// Any nonzero value of up to four bytes counts. {0,0,0,1} reads as 0x01000000, and the text "0"
// counts because its character byte 0x30 is nonzero. No bytes, all-zero bytes and a five-byte
// value count as no password.
INSTANTIATE_TEST_SUITE_P(Table, VerifierLoading,
                         testing::Values(RegistryCase{"Absent", false, REG_NONE, {}, false},
                                         RegistryCase{"DwordZero", true, REG_DWORD, {0, 0, 0, 0}, false},
                                         RegistryCase{"DwordOne", true, REG_DWORD, {1, 0, 0, 0}, true},
                                         RegistryCase{"OneByte", true, REG_BINARY, {1}, true},
                                         RegistryCase{"HighByteOnly", true, REG_BINARY, {0, 0, 0, 1}, true},
                                         RegistryCase{"Empty", true, REG_BINARY, {}, false},
                                         RegistryCase{"FiveBytes", true, REG_BINARY, {1, 0, 0, 0, 0}, false},
                                         RegistryCase{"TextOne", true, REG_SZ, {'1', 0}, true},
                                         RegistryCase{"TextZero", true, REG_SZ, {'0', 0}, true},
                                         RegistryCase{"EmptyText", true, REG_SZ, {0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VerifierLoading, AVerifierModuleWithoutTheEntryIsFreedAtOnce) {
    // The module is registered with no exports, so the verifier entry is missing; the loader frees
    // the module at once and leaves the running state clear.
    standin::RegisterBuiltinComponent("PASSWORD.CPL", {});
    WritePasswordSetting(REG_DWORD, {1, 0, 0, 0});
    LoadPasswordVerifier();
    EXPECT_EQ(SaverHostState.verifierModule, nullptr);
    EXPECT_EQ(SaverHostState.verifier, nullptr);
    EXPECT_FALSE(standin::ScreenSaverRunningState());
    EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
}

TEST_F(VerifierLoading, LoadingTwiceKeepsOneModule) {
    WritePasswordSetting(REG_DWORD, {1, 0, 0, 0});
    // A second load leaves no extra reference, so one unload frees the module fully.
    LoadPasswordVerifier();
    LoadPasswordVerifier();
    UnloadPasswordVerifier();
    EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
}

TEST_F(VerifierLoading, OutsideTheWindows95FamilyNothingIsLoaded) {
    // The password is set, but outside the Windows 95 family the loader neither loads the module
    // nor sets the running state.
    SaverHostState.isWindows95Family = FALSE;
    WritePasswordSetting(REG_DWORD, {1, 0, 0, 0});
    LoadPasswordVerifier();
    EXPECT_EQ(SaverHostState.verifierModule, nullptr);
    EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
    EXPECT_FALSE(standin::ScreenSaverRunningState());
}

struct ChangeCall {
    int calls = 0;
    std::string provider;
    HWND owner = nullptr;
    // Nonzero starting values, so the test can tell that the changer was passed 0 and null rather
    // than the fields being left at a default.
    DWORD reserved1 = 99;
    LPVOID reserved2 = &calls;
};
// File-level for the same reason as verifierRecord: the changer is reached through a plain
// function pointer.
ChangeCall changeCall;

DWORD WINAPI TestChangePassword(LPCSTR provider, HWND owner, DWORD reserved1, LPVOID reserved2) {
    ++changeCall.calls;
    changeCall.provider = provider;
    changeCall.owner = owner;
    changeCall.reserved1 = reserved1;
    changeCall.reserved2 = reserved2;
    return 1234;
}

TEST(ChangeSaverPassword, CallsTheChangerForTheSaverAndFreesIt) {
    standin::testing::UseHeadlessDisplay();
    const HWND owner = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x5150));
    // MPR.DLL gets a PwdChangePasswordA entry that records its arguments. ChangeSaverPassword must
    // call it with the SCRSAVE provider, the given owner and zero reserved arguments, then free
    // the module.
    standin::RegisterBuiltinComponent("MPR.DLL",
                                      {{"PwdChangePasswordA", reinterpret_cast<FARPROC>(TestChangePassword)}});
    ChangeSaverPassword(owner);
    EXPECT_EQ(changeCall.calls, 1);
    EXPECT_EQ(changeCall.provider, "SCRSAVE");
    EXPECT_EQ(changeCall.owner, owner);
    EXPECT_EQ(changeCall.reserved1, 0u);
    EXPECT_EQ(changeCall.reserved2, nullptr);
    EXPECT_EQ(GetModuleHandleA("MPR.DLL"), nullptr);

    // Without the entry nothing is called, and the module is freed all the same.
    standin::RegisterBuiltinComponent("MPR.DLL", {});
    ChangeSaverPassword(owner);
    EXPECT_EQ(changeCall.calls, 1);
    EXPECT_EQ(GetModuleHandleA("MPR.DLL"), nullptr);
}

}  // namespace
