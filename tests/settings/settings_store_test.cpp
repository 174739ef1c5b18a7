// Reading and writing the three settings, and the decimal conversions.

#include <climits>
#include <cstring>

#include "platform/linux/dialogs/dialog_manager.h"
#include "settings_fixture.h"

namespace {

// Expected settings after ReadSettings reads the given file text.
struct ReadCase {
    const char* what;
    const char* file;  // nullptr: no settings file
    LONG speed;
    LONG bitmap;
    LONG mode;
};

// Defaults are speed 5, bitmap 1 and mode 1 when there is no file or section. An empty value reads
// as 0 for bitmap and mode, but the speed stays 5. Values are taken as ParseDecimal reads them, so
// "1234567890" keeps nine digits, 123456789. Out-of-range or negative speeds and modes are stored
// unchecked.
const ReadCase ReadCases[] = {
    {"no file gives the defaults", nullptr, 5, 1, 1},
    {"no section gives the defaults", "[Other]\r\nRedraw Speed=9\r\n", 5, 1, 1},
    {"plain values", "[Glimmerkins ScreenSaver]\r\nRedraw Speed=7\r\nSelected Bitmap=3\r\nSelected Mode=2\r\n", 7, 3,
     2},
    {"section and keys without regard to case", "[glimmerkins screensaver]\nredraw speed=2\nSELECTED MODE=3\n", 2, 1,
     3},
    {"empty values read as 0, the speed keeps its default",
     "[Glimmerkins ScreenSaver]\nRedraw Speed=\nSelected Bitmap=\nSelected Mode=\n", 5, 0, 0},
    {"blanks, sign, digit and letters read as the digit", "[Glimmerkins ScreenSaver]\nSelected Bitmap=  +7abc\n", 5, 7,
     1},
    {"ten digits are cut to nine", "[Glimmerkins ScreenSaver]\nSelected Bitmap=1234567890\n", 5, 123456789, 1},
    {"speeds out of range are not corrected", "[Glimmerkins ScreenSaver]\nRedraw Speed=25\n", 25, 1, 1},
    {"speed 0 is kept", "[Glimmerkins ScreenSaver]\nRedraw Speed=0\n", 0, 1, 1},
    {"speed without digits is 0", "[Glimmerkins ScreenSaver]\nRedraw Speed=fast\n", 0, 1, 1},
    {"negative numbers are kept", "[Glimmerkins ScreenSaver]\nRedraw Speed=-3\nSelected Mode=-2\n", -3, 1, -2},
    {"text without digits is 0", "[Glimmerkins ScreenSaver]\nSelected Mode=three\n", 5, 1, 0},
};

class ReadSettingsTest : public SettingsTest {};

TEST_F(ReadSettingsTest, ValuesTable) {
    // Fills SettingsFile's file and section names, which ReadSettings needs.
    LoadSettingsFileNames();
    ASSERT_STREQ(SettingsFile.fileName, "vezodov.ini");
    ASSERT_STREQ(SettingsFile.sectionName, "Glimmerkins ScreenSaver");
    for (const ReadCase& c : ReadCases) {
        // Removed before every case, so the no-file case really has no file and no earlier text
        // stays behind.
        std::filesystem::remove(home() / "vezodov.ini");
        if (c.file) {
            WriteSettingsFile(c.file);
        }
        // ReadSettings reports 1 in every case, including a missing file or section.
        EXPECT_EQ(ReadSettings(), 1) << c.what;
        EXPECT_EQ(SaverSettings.redrawSpeed, c.speed) << c.what;
        EXPECT_EQ(SaverSettings.selectedBitmap, c.bitmap) << c.what;
        EXPECT_EQ(SaverSettings.selectedMode, c.mode) << c.what;
    }
    std::filesystem::remove(home() / "vezodov.ini");
    ReadSettings();
    // With no file, reading must leave the directory untouched.
    EXPECT_FALSE(std::filesystem::exists(home() / "vezodov.ini")) << "reading must not create the file";
}

TEST_F(ReadSettingsTest, NamesComeFromTheCatalogueAndNeverFromOutsideIt) {
    LoadSettingsFileNames();
    // The saver never loads the catalogue: names stay empty.
    WriteSettingsFile("[Glimmerkins ScreenSaver]\nSelected Bitmap=1\nSelected Mode=2\n");
    // The catalogue is still empty here, so even valid numbers give empty names.
    ReadSettings();
    EXPECT_STREQ(SaverSettings.selectedBitmapName, "");
    EXPECT_STREQ(SaverSettings.selectedModeName, "");

    ASSERT_EQ(LoadPictureCatalogue(), 1);  // no add-on library
    struct Case {
        const char* bitmap;
        const char* mode;
        const char* bitmapName;
        const char* modeName;
    };
    // Bitmap n names catalogue slot n - 1 and mode n names modeNames[n - 1]. Bitmap 2 hits the
    // empty slot 1. Zero, negative and too-large numbers must give empty names rather than read
    // outside the tables.
    const Case cases[] = {
        {"1", "2", "Meet the Glimmerkins", "Bitmap Trails - Mode 2"},
        {"1", "3", "Meet the Glimmerkins", "Bitmap Bounce - Mode 3"},
        {"2", "1", "", "Random Blit - Mode 1"},  // an empty slot of the catalogue
        {"0", "0", "", ""},
        {"-1", "-1", "", ""},
        {"11", "4", "", ""},  // past the tables
        {"999999999", "99999999", "", ""},
    };
    for (const Case& c : cases) {
        // Pre-filled with 'X' so that a lookup which leaves a buffer unwritten shows up as a
        // mismatch.
        std::memset(SaverSettings.selectedBitmapName, 'X', NameSlotSize);
        std::memset(SaverSettings.selectedModeName, 'X', NameSlotSize);
        WriteSettingsFile(std::string("[Glimmerkins ScreenSaver]\nSelected Bitmap=") + c.bitmap +
                          "\nSelected Mode=" + c.mode + "\n");
        ReadSettings();
        EXPECT_STREQ(SaverSettings.selectedBitmapName, c.bitmapName) << c.bitmap;
        EXPECT_STREQ(SaverSettings.selectedModeName, c.modeName) << c.mode;
    }
}

TEST(Decimal, ParseTable) {
    struct Case {
        const char* text;
        LONG value;
    };
    // Leading whitespace is skipped and one sign is allowed only directly before a digit. Reading
    // stops at the first non-digit ("1 2" gives 1), and text without digits or a null pointer
    // gives 0.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+42", 42},
        {" \t\r\n\v\f7", 7},
        {"  +7abc", 7},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"0012", 12},
        {"123456789", 123456789},
        {"-99999999", -99999999},
        {"1 2", 1},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDecimal(c.text), c.value) << (c.text ? c.text : "(null)");
    }
}

TEST(Decimal, FormatTable) {
    struct Case {
        LONG value;
        const char* text;
    };
    // INT_MIN needs "-2147483648", eleven characters plus the terminator, so twelve bytes is the
    // most FormatDecimal may write.
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {-7, "-7"}, {10, "10"}, {-100, "-100"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        char text[16];
        std::memset(text, 'X', sizeof text);
        FormatDecimal(c.value, text);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(text[12], 'X') << "more than 12 bytes written for " << c.text;
    }
}

// WriteSettings against two drop-down lists filled the way the dialog fills them.
class WriteSettingsTest : public SettingsTest {
protected:
    // The dialog classes must be registered before a COMBOBOX can be made. "Alpha Long" is placed
    // before "Alpha" so that prefix matching meets the longer entry first.
    void SetUp() override {
        SettingsTest::SetUp();
        standin::RegisterDialogClasses();
        LoadSettingsFileNames();
        pictures_ = MakeList({"Meet the Glimmerkins", "Alpha Long", "Alpha"});
        modes_ = MakeList({"Random Blit - Mode 1", "Bitmap Trails - Mode 2", "Bitmap Bounce - Mode 3"});
    }
    void TearDown() override {
        DestroyWindow(pictures_);
        DestroyWindow(modes_);
    }
    // Without CBS_SORT, entries keep the order they are added in, so index + 1 is the number
    // WriteSettings writes.
    static HWND MakeList(std::initializer_list<const char*> entries) {
        HWND list = CreateWindowExA(0, "COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 200, 100, nullptr, nullptr,
                                    SaverHostState.moduleInstance, nullptr);
        EXPECT_NE(list, nullptr);
        for (const char* entry : entries) {
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        }
        return list;
    }
    // WriteSettings finds these names in the lists, so the selected numbers are not set here.
    void Choose(LONG speed, const char* picture, const char* mode) {
        SaverSettings.redrawSpeed = speed;
        std::strcpy(SaverSettings.selectedBitmapName, picture);
        std::strcpy(SaverSettings.selectedModeName, mode);
    }

    HWND pictures_ = nullptr;
    HWND modes_ = nullptr;
};

TEST_F(WriteSettingsTest, NewFileHoldsTheThreeKeysInOrder) {
    Choose(8, "Meet the Glimmerkins", "Bitmap Bounce - Mode 3");
    EXPECT_EQ(WriteSettings(pictures_, modes_), 1);
    // A new file gets the section and the three keys in this order with CRLF endings. Index 0 is
    // written as 1 and index 2 as 3.
    EXPECT_EQ(SettingsFileBytes(),
              "[Glimmerkins ScreenSaver]\r\nRedraw Speed=8\r\nSelected Bitmap=1\r\nSelected Mode=3\r\n");
    // WriteSettings also selects the entries it found in each list.
    EXPECT_EQ(SendMessageA(pictures_, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(modes_, CB_GETCURSEL, 0, 0), 2);
    // What was written reads back.
    SaverSettings = SaverSettingsRecord{};
    ReadSettings();
    EXPECT_EQ(SaverSettings.redrawSpeed, 8);
    EXPECT_EQ(SaverSettings.selectedBitmap, 1);
    EXPECT_EQ(SaverSettings.selectedMode, 3);
}

TEST_F(WriteSettingsTest, ChoicesAreFoundByCaseBlindPrefix) {
    struct Case {
        const char* picture;
        const char* mode;
        const char* bitmapLine;
        const char* modeLine;
        LRESULT pictureSelection;
    };
    // "Alpha" and "alpha long" both match "Alpha Long" at index 1 first and write 2. "Random"
    // prefixes mode 1. "Gamma" matches nothing, and "Mode 3" is inside an entry but starts none,
    // so both write 0 and leave no selection.
    const Case cases[] = {
        // An earlier entry that begins with the whole chosen name wins.
        {"Alpha", "bitmap trails - MODE 2", "Selected Bitmap=2", "Selected Mode=2", 1},
        {"alpha long", "Random", "Selected Bitmap=2", "Selected Mode=1", 1},
        // No selection gives an empty name, which matches nothing: 0 is written.
        {"", "", "Selected Bitmap=0", "Selected Mode=0", CB_ERR},
        {"Gamma", "Mode 3", "Selected Bitmap=0", "Selected Mode=0", CB_ERR},
    };
    for (const Case& c : cases) {
        Choose(5, c.picture, c.mode);
        WriteSettings(pictures_, modes_);
        const std::string file = SettingsFileBytes();
        EXPECT_NE(file.find(std::string(c.bitmapLine) + "\r\n"), std::string::npos) << c.picture << "\n" << file;
        EXPECT_NE(file.find(std::string(c.modeLine) + "\r\n"), std::string::npos) << c.mode << "\n" << file;
        EXPECT_EQ(SendMessageA(pictures_, CB_GETCURSEL, 0, 0), c.pictureSelection) << c.picture;
    }
}

TEST_F(WriteSettingsTest, ExistingFileKeepsItsOtherLines) {
    // The file has LF endings, a comment, another section and an extra key in this section.
    WriteSettingsFile("; mine\n[Other]\nx=1\n[Glimmerkins ScreenSaver]\nSelected Mode=2\nExtra=yes\n");
    Choose(10, "Alpha", "Random Blit - Mode 1");
    WriteSettings(pictures_, modes_);
    // Other lines and their LF endings stay as they were, and Selected Mode is replaced in place.
    // The missing keys are appended after the section's last line, speed then bitmap, with "Alpha"
    // found at index 1 and written as 2.
    EXPECT_EQ(SettingsFileBytes(),
              "; mine\n[Other]\nx=1\n[Glimmerkins ScreenSaver]\nSelected Mode=1\nExtra=yes\n"
              "Redraw Speed=10\nSelected Bitmap=2\n");
}

}  // namespace
