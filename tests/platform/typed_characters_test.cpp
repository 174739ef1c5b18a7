// A display that knows the keyboard's layout tells the window manager what each press types;
// TranslateMessage makes WM_CHAR from that, and guesses a US layout only without it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/testing/test_support.h"
#include "platform/linux/window/input.h"
#include "platform/platform.h"

namespace {

std::vector<WPARAM> characters;

LRESULT CALLBACK TypingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR) {
        characters.push_back(wParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Takes every queued message through TranslateMessage and DispatchMessageA, as a loop does.
void RunLoop() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

TEST(TypedCharacters, TheDisplaysCharacterWinsOverTheGuess) {
    standin::testing::UseHeadlessDisplay();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = TypingProc;
    windowClass.lpszClassName = "Typing";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window =
        CreateWindowExA(0, "Typing", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    RunLoop();
    characters.clear();

    standin::InjectKey('A', true, 'A');       // with shift
    standin::InjectKey(VK_OEM_1, true, ':');  // punctuation the guess knows nothing of
    standin::InjectKey(VK_SHIFT, true, 0);    // a key that types nothing
    standin::InjectKey('B', true);            // no character told: the US guess
    standin::InjectKey('7', true, '/');       // another layout's character on a digit key
    RunLoop();
    EXPECT_EQ(characters, (std::vector<WPARAM>{'A', ':', 'b', '/'}));

    // Presses queued faster than the loop runs keep their own characters, in order.
    characters.clear();
    standin::InjectKey('C', true, 'C');
    standin::InjectKey('C', true, 'c');
    RunLoop();
    EXPECT_EQ(characters, (std::vector<WPARAM>{'C', 'c'}));
}

}  // namespace
