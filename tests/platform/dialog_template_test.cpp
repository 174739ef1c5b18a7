// Reading classic binary dialog templates: fields, alignment, ordinals, creation data, every
// truncation refused, the program's own two templates, and dialog units.
#include "platform/linux/dialogs/dialog_template.h"

#include <gtest/gtest.h>

#include "platform/dialog_template_writer.h"
#include "platform/linux/system/ansi_code_page.h"
#include "platform/linux/system/modules.h"

namespace {

using standin::DialogTemplate;
using standin::ParseDialogTemplate;

// Four items, one of each shape the parser must read: a class by ordinal with a text, a class by
// ordinal with a text given as ordinal 108, a class named by text with creation data, and a bare
// ordinal-class item with an empty text.
std::vector<std::uint8_t> SampleTemplate() {
    dialog_test::Item ok;
    ok.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
    ok.classOrdinal = 0x80;
    ok.text = "OK";
    ok.id = 1;
    ok.x = 11;
    ok.y = 105;
    ok.cx = 35;
    ok.cy = 14;
    dialog_test::Item picture;
    picture.style = WS_CHILD | WS_VISIBLE | SS_BITMAP;
    picture.classOrdinal = 0x82;
    picture.textOrdinal = 108;
    picture.id = 0xFFFF;
    // Five bytes of creation data are written with the size word 7 (5 + 2), so this item ends on
    // an odd byte and the next item starts after padding.
    dialog_test::Item custom;  // a class named by text, odd-length texts and creation data
    custom.className = "Mine";
    custom.text = "abc";
    custom.id = 7;
    custom.creationData = {1, 2, 3, 4, 5};
    dialog_test::Item last;
    last.classOrdinal = 0x85;
    last.id = 1021;
    // The writer takes the size before the position, so this is a 234 x 126 dialog at (6, 18);
    // DS_SETFONT makes it append point size 8 and the font name, which the first test reads back.
    return dialog_test::TemplateWriter().Write(WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME, "Caf\xE9", 234, 126,
                                               {ok, picture, custom, last}, 6, 18);
}

TEST(DialogTemplate, ReadsHeaderFontAndEveryItemKind) {
    std::string error;
    // Every field asserted below comes from the one SampleTemplate buffer, so a wrong offset
    // anywhere shifts all later fields and items.
    std::optional<DialogTemplate> parsed = ParseDialogTemplate(SampleTemplate(), error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME));
    EXPECT_EQ(parsed->x, 6);
    EXPECT_EQ(parsed->y, 18);
    EXPECT_EQ(parsed->cx, 234);
    EXPECT_EQ(parsed->cy, 126);
    EXPECT_TRUE(parsed->menu.Empty());
    EXPECT_TRUE(parsed->windowClass.Empty());
    // The non-ASCII byte in the title is written as one UTF-16 unit of the same value and must
    // come back as that single byte.
    EXPECT_EQ(parsed->title, "Caf\xE9");
    EXPECT_EQ(parsed->pointSize, 8);
    EXPECT_EQ(parsed->fontName, "MS Sans Serif");
    // ASSERT rather than EXPECT, because the item checks below index items[0] to items[3].
    ASSERT_EQ(parsed->items.size(), 4u);

    const auto& ok = parsed->items[0];
    EXPECT_EQ(standin::ItemClassName(ok.windowClass), "BUTTON");
    EXPECT_EQ(ok.text.text, "OK");
    EXPECT_EQ(ok.id, 1);
    // BS_TYPEMASK strips the WS_ bits, leaving only the button kind to compare.
    EXPECT_EQ(ok.style & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(ok.x, 11);
    EXPECT_EQ(ok.cy, 14);

    const auto& picture = parsed->items[1];
    EXPECT_EQ(standin::ItemClassName(picture.windowClass), "STATIC");
    // Ordinal 108 is reported as an ordinal, not turned into text.
    EXPECT_TRUE(picture.text.isOrdinal);
    EXPECT_EQ(picture.text.ordinal, 108);
    EXPECT_EQ(picture.id, 0xFFFF);

    const auto& custom = parsed->items[2];
    EXPECT_EQ(standin::ItemClassName(custom.windowClass), "Mine");
    EXPECT_EQ(custom.text.text, "abc");
    EXPECT_EQ(custom.creationData, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));

    // The item after odd-sized creation data is found on its DWORD boundary.
    EXPECT_EQ(standin::ItemClassName(parsed->items[3].windowClass), "COMBOBOX");
    // A parser that skipped the creation data without rounding up to the next DWORD would read
    // this item's style from padding bytes, and its class and id would come out wrong.
    EXPECT_EQ(parsed->items[3].id, 1021);
}

// The first half tries every cut length on the sample; the second marks the header as the extended
// form and checks that it is refused by name.
TEST(DialogTemplate, RefusesEveryTruncationAndTheExtendedForm) {
    const std::vector<std::uint8_t> whole = SampleTemplate();
    // Lengths run from 0 up to two bytes short of the whole buffer, so every cut that removes at
    // least one whole WORD is tried.
    for (std::size_t length = 0; length + 1 < whole.size(); ++length) {
        std::string error;
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        // The very last item may lose only its padding; anything shorter must be refused.
        EXPECT_FALSE(ParseDialogTemplate(cut, error)) << "a template cut to " << length << " bytes was accepted";
        // A refusal must also say why, so an empty error message fails even when parsing returns
        // nothing.
        EXPECT_FALSE(error.empty());
    }
    std::vector<std::uint8_t> extended = whole;
    // Read little-endian, the first DWORD becomes version 1 and signature 0xFFFF, the header of
    // the extended template form, which this parser does not take.
    extended[0] = 1;
    extended[1] = 0;
    extended[2] = 0xFF;
    extended[3] = 0xFF;
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(extended, error));
    EXPECT_NE(error.find("extended"), std::string::npos);
}

// Parses the dialog resources 2003 and 107 compiled into the running program and checks them
// against the layout the program's dialogs depend on.
TEST(DialogTemplate, ReadsTheProgramsOwnTemplates) {
    std::string error;
    auto setup = ParseDialogTemplate(
        standin::FindResourceBytes(standin::MainModule(), standin::ResourceTypeDialog, 2003), error);
    ASSERT_TRUE(setup) << error;
    EXPECT_EQ(setup->title, "Glimmerkins Screen Saver Setup Version 3");
    EXPECT_EQ(setup->cx, 234);
    EXPECT_EQ(setup->cy, 126);
    // Ids and class names are listed in template order; the 0xFFFF entries are items with no id of
    // their own.
    const int ids[] = {1002, 1003, 1020, 1021, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1001, 0xFFFF, 0xFFFF, 1004};
    const char* classes[] = {"BUTTON", "BUTTON", "COMBOBOX",  "COMBOBOX", "BUTTON", "STATIC",
                             "STATIC", "BUTTON", "SCROLLBAR", "STATIC",   "STATIC", "BUTTON"};
    // ASSERT on the count keeps the loop below from indexing past the parsed items.
    ASSERT_EQ(setup->items.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(setup->items[i].id, ids[i]) << "item " << i;
        EXPECT_EQ(standin::ItemClassName(setup->items[i].windowClass), classes[i]) << "item " << i;
    }

    auto about =
        ParseDialogTemplate(standin::FindResourceBytes(standin::MainModule(), standin::ResourceTypeDialog, 107), error);
    ASSERT_TRUE(about) << error;
    EXPECT_EQ(about->title, "Screen Saver Information");
    // Only the last STATIC bitmap item decides the result, and it must name its picture by ordinal
    // 108 rather than by text.
    bool pictureFound = false;
    for (const auto& item : about->items) {
        if ((item.style & SS_TYPEMASK) == SS_BITMAP && standin::ItemClassName(item.windowClass) == "STATIC") {
            pictureFound = item.text.isOrdinal && item.text.ordinal == 108;
        }
    }
    EXPECT_TRUE(pictureFound);
}

TEST(DialogTemplate, DialogUnitsUseBaseUnitsSixByThirteen) {
    // Each case is units, the expected x pixels and the expected y pixels.
    struct Case {
        int units;
        int x;
        int y;
    } cases[] = {{0, 0, 0}, {4, 6, 6}, {8, 12, 13}, {107, 160, 173}, {74, 111, 120}, {234, 351, 380}, {-4, -6, -6}};
    // With base units 6 x 13, x = units * 6 / 4 and y = units * 13 / 8, truncated toward zero. 107
    // gives 160 (160.5) and 173 (173.875), and -4 gives -6 for both (-6 and -6.5).
    for (const Case& c : cases) {
        EXPECT_EQ(standin::DialogUnitsToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(standin::DialogUnitsToPixelsY(c.units), c.y) << c.units;
    }
}

TEST(DialogTemplate, TextsBecomeTheSingleByteCodePage) {
    // Five UTF-16 units give five bytes. The one with no single-byte form becomes '?', and
    // characters above Latin-1 that the code page holds take their code-page byte instead of being
    // refused.
    const std::u16string text = u"\u00e9\u20ac\u4e2d\u0178A";
    EXPECT_EQ(standin::Utf16ToAnsi(text), std::string("\xE9\x80?\x9F"
                                                      "A"));
}

}  // namespace
