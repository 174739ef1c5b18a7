// Module lookup, loading, reference counts and built-in components.
#include <gtest/gtest.h>

#include "pe_fixture.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/system/modules.h"
#include "platform/platform.h"

namespace {

// Builds a whole image whose tree holds bitmap 111 and string block 70. Block 70 with its ninth
// slot filled gives string id (70 - 1) * 16 + 8 = 1112, which is why the tests load 1112 and read
// "2"; the eight empty strings only fill the earlier slots.
std::vector<std::uint8_t> LibraryWithOnePicture() {
    // A 2x1 8-bit picture with a two-colour table: red, green.
    std::vector<std::uint8_t> dib = fixture::PictureHeader(2, 1, 8, 0, 0, 2);
    // The colour table starts right after the 40-byte header, so entry 0 is red and entry 1 green,
    // and the pixel bytes begin at offset 48 as one 4-byte row.
    fixture::Put32(dib, 40, 0x00FF0000);
    fixture::Put32(dib, 44, 0x0000FF00);
    fixture::Put32(dib, 48, 0x00000100);  // pixels 0, 1 and padding
    return fixture::BuildImage(fixture::BuildTree(
        {{2, 111, 0x409, dib}, {6, 70, 0x409, fixture::StringBlock({u"", u"", u"", u"", u"", u"", u"", u"", u"2"})}}));
}

// The program's own module serves dialog 2003 but not 2004, and names of libraries that were never
// loaded give no handle, whether they carry an extension, differ in case or are empty.
TEST(Modules, ProgramModuleAndAbsentModules) {
    const HMODULE self = GetModuleHandleA(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self, standin::MainModule());
    EXPECT_FALSE(standin::FindResourceBytes(self, standin::ResourceTypeDialog, 2003).empty());
    EXPECT_TRUE(standin::FindResourceBytes(self, standin::ResourceTypeDialog, 2004).empty());
    for (const char* name : {"IMM32.DLL", "imm32", "zuzuzud.dll", ""}) {
        EXPECT_EQ(GetModuleHandleA(name), nullptr) << name;
    }
    // A null name, an empty name and an unknown file all fail to load, and freeing null or an
    // address that was never handed out reports failure instead of crashing.
    FreshWindowsDirectory home;
    EXPECT_EQ(LoadLibraryA("zuzuzud.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(std::uintptr_t(0x5000))));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(Modules, LibraryIsFoundWithoutRegardToCaseAndCountsItsLoads) {
    FreshWindowsDirectory home;
    // The file is written with mixed case and then loaded by a lower-case name, so the lookup in
    // the directory ignores case.
    fixture::WriteFile(home.path() / "ZuZuZud.DLL", LibraryWithOnePicture());
    const HMODULE first = LoadLibraryA("zuzuzud.dll");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadLibraryA("ZUZUZUD"), first);  // no extension means ".dll"
    EXPECT_EQ(GetModuleHandleA("zuzuzud.DLL"), first);
    char text[8];
    // The buffer has room for 8 characters; the result 1 is the length of "2" without its
    // terminator.
    EXPECT_EQ(LoadStringA(first, 1112, text, sizeof text), 1);
    EXPECT_STREQ(text, "2");
    EXPECT_EQ(GetProcAddress(first, "DllMain"), nullptr);  // only resources are read
    // Two loads gave one handle, so two frees are needed: after the first the name still resolves,
    // after the second it does not, and a third free fails.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleA("zuzuzud.dll"), first);  // still held once
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleA("zuzuzud.dll"), nullptr);
    EXPECT_FALSE(FreeLibrary(first));
    // Once the last reference is gone the stale handle serves no strings and LoadStringA returns
    // 0.
    EXPECT_EQ(LoadStringA(first, 1112, text, sizeof text), 0);
    // A later load is a new module with a new handle.
    const HMODULE again = LoadLibraryA("zuzuzud.dll");
    EXPECT_NE(again, nullptr);
    // A reload gets a fresh handle, so a handle kept from before the free cannot be mistaken for
    // the new module.
    EXPECT_NE(again, first);
    FreeLibrary(again);
}

TEST(Modules, PictureOutlivesItsLibrary) {
    FreshWindowsDirectory home;
    fixture::WriteFile(home.path() / "zuzuzud.dll", LibraryWithOnePicture());
    const HMODULE library = LoadLibraryA("zuzuzud.dll");
    ASSERT_NE(library, nullptr);
    HANDLE picture = LoadImageA(library, MAKEINTRESOURCEA(111), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(picture, nullptr);
    // Id 112 is not in the tree that LibraryWithOnePicture builds, so LoadImageA gives null.
    EXPECT_EQ(LoadImageA(library, MAKEINTRESOURCEA(112), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    ASSERT_TRUE(FreeLibrary(library));
    // The library is released and its file deleted before the surface is read, so the colours
    // below can only come from data the picture owns itself.
    std::filesystem::remove(home.path() / "zuzuzud.dll");
    auto surface = standin::SurfaceOfBitmap(static_cast<HBITMAP>(picture));
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->bitsPerPixel, 8);
    EXPECT_EQ(surface->PixelXrgb(0, 0), 0xFF0000u);
    EXPECT_EQ(surface->PixelXrgb(1, 0), 0x00FF00u);
    BITMAP record{};
    // GetObjectA fills the record and returns its size in bytes; width and height match the 2x1
    // header.
    EXPECT_EQ(GetObjectA(picture, sizeof record, &record), int(sizeof record));
    EXPECT_EQ(record.bmWidth, 2);
    EXPECT_EQ(record.bmHeight, 1);
}

TEST(Modules, FilesThatAreNotImagesAreRefused) {
    FreshWindowsDirectory home;
    std::vector<std::uint8_t> image = LibraryWithOnePicture();
    // Three kinds of non-image each give null: a cut image, five bytes of text and a directory
    // that carries a library name.
    image.resize(0x210);  // cut inside the resource directory
    fixture::WriteFile(home.path() / "cut.dll", image);
    fixture::WriteFile(home.path() / "text.dll", {'h', 'e', 'l', 'l', 'o'});
    std::filesystem::create_directory(home.path() / "folder.dll");
    for (const char* name : {"cut.dll", "text.dll", "folder.dll"}) {
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
    }
}

TEST(Modules, PathsWithDirectoriesAreTakenAsTheyAre) {
    FreshWindowsDirectory home;
    std::filesystem::create_directory(home.path() / "sub");
    fixture::WriteFile(home.path() / "sub" / "pictures.dll", LibraryWithOnePicture());
    // A bare name searches only the fresh directory, where the file is absent because it sits in
    // sub.
    EXPECT_EQ(LoadLibraryA("pictures.dll"), nullptr);  // not in any searched directory
    // The path uses a backslash before an upper-case file name; it still loads, and the module
    // then answers to its bare lower-case name.
    const std::string windowsStyle = (home.path() / "sub").string() + "\\PICTURES.DLL";
    const HMODULE library = LoadLibraryA(windowsStyle.c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(GetModuleHandleA("pictures.dll"), library);
    FreeLibrary(library);
}

// The entry point handed to the registered component; its return value 7 is checked through the
// generic FARPROC call.
INT_PTR WINAPI FakeVerify() {
    return 7;
}

TEST(Modules, BuiltinComponentsAreLoadedByNameAndOfferTheirEntries) {
    FreshWindowsDirectory home;
    // Before registration the name finds no file and no component, so the load fails.
    EXPECT_EQ(LoadLibraryA("SAMPLE.CPL"), nullptr);  // nothing registered yet
    standin::RegisterBuiltinComponent("SAMPLE.CPL", {{"VerifyScreenSavePwd", &FakeVerify}});
    const HMODULE verifier = LoadLibraryA("sample.cpl");
    ASSERT_NE(verifier, nullptr);
    EXPECT_EQ(LoadLibraryA("SAMPLE.CPL"), verifier);
    FARPROC entry = GetProcAddress(verifier, "VerifyScreenSavePwd");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), 7);
    // Component names ignore case when loaded, but entry names match only exactly; an ordinal and
    // a null name find nothing.
    EXPECT_EQ(GetProcAddress(verifier, "verifyscreensavepwd"), nullptr);  // entry names keep their case
    EXPECT_EQ(GetProcAddress(verifier, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(GetProcAddress(verifier, nullptr), nullptr);
    // Two loads mean two frees succeed; the third fails and the name no longer resolves.
    EXPECT_TRUE(FreeLibrary(verifier));
    EXPECT_TRUE(FreeLibrary(verifier));
    EXPECT_FALSE(FreeLibrary(verifier));
    EXPECT_EQ(GetModuleHandleA("Sample.cpl"), nullptr);
}

}  // namespace
