// What the composition root sets up before a program's first call: the platform's own window
// classes and the components a program loads by name, with no dialog shown first.
#include <gtest/gtest.h>

#include "platform/linux/testing/test_support.h"
#include "platform/platform.h"

namespace {

TEST(CompositionRoot, TheBuiltInControlClassesExistBeforeAnyDialog) {
    standin::testing::UseHeadlessDisplay(320, 200);
    HWND parent = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    // Class names are matched without regard to case, as on the platform.
    for (const char* name : {"button", "Static", "EDIT", "ScrollBar", "ComboBox"}) {
        SCOPED_TRACE(name);
        HWND control = CreateWindowExA(0, name, "", WS_CHILD, 0, 0, 80, 20, parent, nullptr, nullptr, nullptr);
        EXPECT_NE(control, nullptr);
    }
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_CHILD, 0, 0, 8, 8, parent, nullptr, nullptr, nullptr), nullptr);
}

TEST(CompositionRoot, ThePasswordComponentsLoadByNameFromTheStart) {
    struct Case {
        const char* file;
        const char* entry;
    };
    for (const Case& component : {Case{"password.cpl", "VerifyScreenSavePwd"}, Case{"MPR", "PwdChangePasswordA"}}) {
        SCOPED_TRACE(component.file);
        HMODULE module = LoadLibraryA(component.file);
        ASSERT_NE(module, nullptr);
        EXPECT_NE(GetProcAddress(module, component.entry), nullptr);
        EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

}  // namespace
