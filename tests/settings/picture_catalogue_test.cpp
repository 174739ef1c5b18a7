// The picture catalogue with and without an add-on library, the frame sheet chosen from
// it, and the "Init Error" report when a picture is missing.

#include <cstring>

#include "animation/drawing_surfaces.h"
#include "platform/linux/dialogs/dialog_manager.h"
#include "platform/linux/window/window_internals.h"
#include "settings_fixture.h"

namespace {

class PictureCatalogueTest : public SettingsTest {};

TEST_F(PictureCatalogueTest, WithoutLibraryOnlyTheBuiltInPicture) {
    // No add-on library has been written into the fresh directory, so loading one gives null.
    EXPECT_EQ(LoadAddonLibrary(), nullptr);
    // Without a library the count is 1: the built-in picture in slot 0, slot 1 left empty, and the
    // three mode names are still filled in.
    EXPECT_EQ(LoadPictureCatalogue(), 1);
    EXPECT_STREQ(PictureCatalogue.pictureNames[0], "Meet the Glimmerkins");
    EXPECT_STREQ(PictureCatalogue.pictureNames[1], "");
    EXPECT_STREQ(PictureCatalogue.modeNames[0], "Random Blit - Mode 1");
    EXPECT_STREQ(PictureCatalogue.modeNames[1], "Bitmap Trails - Mode 2");
    EXPECT_STREQ(PictureCatalogue.modeNames[2], "Bitmap Bounce - Mode 3");
}

TEST_F(PictureCatalogueTest, LibraryCountTexts) {
    // what labels the case, pictureCount is the expected return and stored count, and namesLoaded
    // is how many slots from 1 receive their "Extra k" name.
    struct Case {
        const char* what;
        const char* countText;  // nullptr: the library has no string 1112
        LONG pictureCount;
        int namesLoaded;
    };
    // The count text decides the result: "3" gives 4, the built-in picture plus three names.
    // "00031" is read as its first four characters, so also 3. "15" and "9999" are capped to 10
    // with nine names. "-2" gives -1 and loads no names. A missing or digitless count gives 1.
    const Case cases[] = {
        {"three pictures", "3", 4, 3},
        {"no count string", nullptr, 1, 0},
        {"count text cut to its first four characters", "00031", 4, 3},
        {"count above nine capped to the catalogue", "15", 10, 9},
        {"the largest count that fits four characters", "9999", 10, 9},
        {"negative count loads no names", "-2", -1, 0},
        {"count without digits", "many", 1, 0},
    };
    // Strings 1009 to 1020 hold "Extra 1" to "Extra 12", more than any case may load, so slot k
    // always reads string 1008 + k.
    std::map<int, std::string> names;
    for (int k = 1; k <= 12; ++k) {
        names[1008 + k] = "Extra " + std::to_string(k);
    }
    for (const Case& c : cases) {
        // A fresh copy for each case, so the count string of one case never carries into the next.
        std::map<int, std::string> strings = names;
        if (c.countText) {
            strings[1112] = c.countText;
        }
        MakeAddonLibrary(strings, {});
        EXPECT_EQ(LoadPictureCatalogue(), c.pictureCount) << c.what;
        EXPECT_EQ(PictureCatalogue.pictureCount, c.pictureCount) << c.what;
        EXPECT_STREQ(PictureCatalogue.pictureNames[0], "Meet the Glimmerkins") << c.what;
        // Slots past namesLoaded must stay empty, which shows that the cap of nine also stops the
        // reading of names.
        for (int k = 1; k < CatalogueCapacity; ++k) {
            std::string expected = k <= c.namesLoaded ? "Extra " + std::to_string(k) : "";
            EXPECT_EQ(PictureCatalogue.pictureNames[k], expected) << c.what << ", slot " << k;
        }
        // The library never changes the mode names.
        EXPECT_STREQ(PictureCatalogue.modeNames[2], "Bitmap Bounce - Mode 3") << c.what;
    }
}

TEST_F(PictureCatalogueTest, LongAndMissingNames) {
    // The count is 2, but only string 1009 exists, and it is 45 characters long.
    MakeAddonLibrary({{1112, "2"}, {1009, std::string(45, 'n')}}, {});
    EXPECT_EQ(LoadPictureCatalogue(), 3);
    // The long name is cut to 39 characters. String 1010 is missing, so slot 2 stays empty while
    // the count is still 3.
    EXPECT_EQ(PictureCatalogue.pictureNames[1], std::string(39, 'n'));
    EXPECT_STREQ(PictureCatalogue.pictureNames[2], "");
}

// The frame sheet as LoadSelectedPicture leaves it.
class SelectedPictureTest : public SettingsTest {
protected:
    // A sheet left over from an earlier test must not pass for a newly loaded one.
    void SetUp() override {
        SettingsTest::SetUp();
        FrameSheetSurface = PictureSurface{};
    }
    LONG Load(LONG selected) {
        SaverSettings.selectedBitmap = selected;
        FrameSheetSurface = PictureSurface{};
        // A null window means there is no window to report a failure to or destroy.
        return LoadSelectedPicture(nullptr);
    }
    void ExpectSheet(LONG width, LONG height, const std::string& what) {
        EXPECT_NE(FrameSheetSurface.surface, nullptr) << what;
        EXPECT_NE(FrameSheetSurface.picture, nullptr) << what;
        EXPECT_EQ(FrameSheetSurface.width, width) << what;
        EXPECT_EQ(FrameSheetSurface.height, height) << what;
    }
};

// Without a library, every number, even 0, negatives and 10, gives the built-in 640×360 sheet.
TEST_F(SelectedPictureTest, BuiltInSheetWithoutLibraryOrForSmallNumbers) {
    for (LONG selected : {1, 5, 0, -3, 10}) {
        EXPECT_EQ(Load(selected), 1) << selected;
        ExpectSheet(640, 360, "selected " + std::to_string(selected));
    }
    MakeAddonLibrary({{1112, "1"}}, {{111, Picture(64, 48)}});
    // With a one-picture library, 1, 0 and negative numbers still give the built-in sheet.
    for (LONG selected : {1, 0, -3}) {
        EXPECT_EQ(Load(selected), 1) << selected;
        ExpectSheet(640, 360, "with library, selected " + std::to_string(selected));
    }
}

TEST_F(SelectedPictureTest, LibraryPictureByNumber) {
    // Selection n uses bitmap 109 + n: entry 2 is bitmap 111 (64×48) and entry 4 is bitmap 113
    // (648×362).
    MakeAddonLibrary({{1112, "3"}}, {{111, Picture(64, 48)}, {112, Picture(32, 16)}, {113, Picture(648, 362)}});
    EXPECT_EQ(Load(2), 1);
    ExpectSheet(64, 48, "entry 2");
    EXPECT_EQ(Load(4), 1);
    ExpectSheet(648, 362, "entry 4 is bitmap 113");
    // The picture outlives the library, which was released again.
    EXPECT_EQ(GetModuleHandleA("zuzuzud.dll"), nullptr);
    BITMAP header{};
    EXPECT_EQ(GetObjectA(FrameSheetSurface.picture, sizeof header, &header), static_cast<int>(sizeof header));
    EXPECT_EQ(header.bmWidth, 648);
}

TEST_F(SelectedPictureTest, MissingLibraryPictureIsReportedAndTheWindowGoes) {
    MakeAddonLibrary({{1112, "1"}}, {{111, Picture(64, 48)}});
    // The box is closed by its OK button, as a user would.
    UseScript("wait 20\npress 1\n");
    // A real visible saver window, because a failed load is expected to destroy it.
    WNDCLASSA windowClass{};
    windowClass.lpszClassName = "SettingsTestSaver";
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = SaverHostState.moduleInstance;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "SettingsTestSaver", "saver", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                  nullptr, SaverHostState.moduleInstance, nullptr);
    ASSERT_NE(window, nullptr);
    // Read the box while it is up, from a timer of the saver window that its loop dispatches.
    static std::string caption;
    static std::string text;
    // Fires inside the message box's modal loop, records its caption, and joins the text of its
    // STATIC children.
    SetTimer(window, 1, 10, [](HWND owner, UINT, UINT_PTR id, DWORD) {
        KillTimer(owner, id);
        HWND box = standin::ActiveModalDialog();
        caption = standin::WindowText(box);
        for (HWND child : standin::ChildWindows(box)) {
            if (standin::WindowClassName(child) == "STATIC") {
                text += standin::WindowText(child);
            }
        }
    });
    SaverSettings.selectedBitmap = 2 + 5;  // bitmap 116: not in the library
    // Returns 0 after the box closes, with the window gone, no surface, and the library unloaded.
    EXPECT_EQ(LoadSelectedPicture(window), 0);
    EXPECT_EQ(caption, "Init Error");
    EXPECT_EQ(text, "Load Image Failed From DLL!");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FrameSheetSurface.surface, nullptr);
    EXPECT_EQ(GetModuleHandleA("zuzuzud.dll"), nullptr) << "the library must be released";
}

}  // namespace
