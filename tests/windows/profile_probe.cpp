// Prints what the profile-file functions make of a table of settings files, reads and writes,
// so that the same program built over the stand-in and over the real platform can be
// compared line by line. Usage: profile_probe DIRECTORY (a scratch folder it may write in).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace {

// Set once from the command line in main; every file path the probe uses is built on it.
std::string directory;

std::string PathOf(const char* name) {
    return directory + "/" + name;
}

void Put(const char* name, const std::string& bytes) {
    // Truncates, so each case starts from exactly these bytes and nothing left over from an
    // earlier case.
    std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes with line ends and other controls made visible.
std::string Visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Get(const char* name) {
    std::ifstream in(PathOf(name), std::ios::binary);
    if (!in) {
        // A marker that no real content is printed as, so a write that left no file shows clearly.
        return "<no file>";
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr const char* Section = "Glimmerkins ScreenSaver";
// A value with a NUL byte inside.
constexpr char NulBytes[] = "[Glimmerkins ScreenSaver]\r\nSelected Mode=2\0009\r\n";
// Sized from the array and not by strlen, so the inner NUL is kept; only the array's final
// terminator is dropped. The escape \000 uses three octal digits, so the 9 after it stays a
// separate character.
const std::string NulContent(NulBytes, sizeof NulBytes - 1);

// A byte-order mark and the text, given in Latin-1, in UTF-16.
std::string Utf16(const std::string& text, bool bigEndian = false) {
    // The mark comes first, then each character as two bytes with a zero high byte: "k" becomes 6B
    // 00 little-endian or 00 6B big-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

// Reads, each against one file content (none: no file).
struct ReadCase {
    const char* label;
    std::optional<std::string> content;
    const char* section;
    const char* key;
    const char* defaultText;
    // The buffer size handed to the read; the array it is read into holds 64 bytes, so no case may
    // go above that.
    DWORD size;
};

// Each row is label, file content, section, key, default, size; a null section or key asks for a
// list of section or key names instead of a value.
const ReadCase ReadCases[] = {
    {"plain", "[Glimmerkins ScreenSaver]\r\nSelected Mode=3\r\n", Section, "Selected Mode", "1", 10},
    {"missing file", std::nullopt, Section, "Selected Mode", "1", 10},
    {"missing key", "[Glimmerkins ScreenSaver]\r\nRedraw Speed=3\r\n", Section, "Selected Mode", "1", 10},
    {"empty value", "[Glimmerkins ScreenSaver]\r\nSelected Mode=\r\n", Section, "Selected Mode", "1", 10},
    {"cut to buffer", "[Glimmerkins ScreenSaver]\r\nSelected Mode=1234567890\r\n", Section, "Selected Mode", "1", 10},
    {"blanks around", "[Glimmerkins ScreenSaver]\r\n  Selected Mode  =   +7abc  \r\n", Section, "Selected Mode", "1",
     10},
    {"tabs around", "[Glimmerkins ScreenSaver]\r\n\tSelected Mode\t=\t7\t\r\n", Section, "Selected Mode", "1", 10},
    {"quoted", "[Glimmerkins ScreenSaver]\r\nSelected Mode=\"2\"\r\n", Section, "Selected Mode", "1", 10},
    {"one quote", "[Glimmerkins ScreenSaver]\r\nSelected Mode=\"2\r\n", Section, "Selected Mode", "1", 10},
    {"other case", "[glimmerkins screensaver]\r\nselected MODE=2\r\n", Section, "Selected Mode", "1", 10},
    {"LF only", "[Glimmerkins ScreenSaver]\nSelected Mode=2\n", Section, "Selected Mode", "1", 10},
    {"no final line end", "[Glimmerkins ScreenSaver]\r\nSelected Mode=2", Section, "Selected Mode", "1", 10},
    {"comment line", "[Glimmerkins ScreenSaver]\r\n;Selected Mode=2\r\n", Section, "Selected Mode", "1", 10},
    {"twice", "[Glimmerkins ScreenSaver]\r\nSelected Mode=2\r\nSelected Mode=3\r\n", Section, "Selected Mode", "1", 10},
    {"section twice", "[Glimmerkins ScreenSaver]\r\na=1\r\n[Other]\r\n[Glimmerkins ScreenSaver]\r\nSelected Mode=2\r\n",
     Section, "Selected Mode", "1", 10},
    {"blanks in section line", "[ Glimmerkins ScreenSaver ]\r\nSelected Mode=2\r\n", Section, "Selected Mode", "1", 10},
    {"default with blanks", std::nullopt, Section, "Selected Mode", "  1  ", 10},
    {"size one", "[Glimmerkins ScreenSaver]\r\nSelected Mode=2\r\n", Section, "Selected Mode", "1", 1},
    {"key list", "[Glimmerkins ScreenSaver]\r\nA=1\r\nB=2\r\n", Section, nullptr, "", 10},
    {"section list", "[S1]\r\n[S2]\r\n", nullptr, nullptr, "", 10},
    {"no equals sign", "[Glimmerkins ScreenSaver]\r\nSelected Mode\r\n", Section, "Selected Mode", "1", 10},
    {"name alone, then the key", "[S]\r\nk\r\nk=3\r\n", "S", "k", "d", 10},
    {"name alone, key list", "[S]\r\nk\r\nj\r\nk=3\r\n", "S", nullptr, "", 10},
    {"value with equals", "[Glimmerkins ScreenSaver]\r\nSelected Mode=2=3\r\n", Section, "Selected Mode", "1", 10},
    {"NUL byte", NulContent, Section, "Selected Mode", "1", 10},
    {"CR only", "[T]\rk=9\r[S]\rk=1\rj=2\r", "S", "j", "d", 10},
    {"CR, LF and CRLF", "[T]\r\nk=9\n[S]\rk=1\nj=2\r\n", "S", "k", "d", 10},
    {"sections of mixed ends", "[T]\r\nk=9\n[S]\rk=1\nj=2\r\n", nullptr, nullptr, "", 10},
    {"section without ]", "[S\r\nk=1\r\n", "S", "k", "d", 10},
    {"section to the last ]", "[S]x]\r\nk=1\r\n", "S]x", "k", "d", 10},
    {"sections given twice", "[S]\r\nk=1\r\n[T]\r\n[s]\r\nj=2\r\n", nullptr, nullptr, "", 20},
    {"keys given twice", "[S]\r\nk=1\r\nj=2\r\nK=3\r\n", "S", nullptr, "", 20},
    {"blank lines", "\r\n\r\n[S]\r\n\r\nk=1\r\n\r\n", "S", "k", "d", 10},
    {"UTF-8 mark", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\xE2\x82\xAC\r\n", "S", "k", "d", 10},
    {"UTF-16 mark", Utf16("[S]\r\nk=\xE9\r\n"), "S", "k", "d", 10},
    {"UTF-16 big-endian mark", Utf16("[S]\r\nk=7\r\n", true), "S", "k", "d", 10},
    {"UTF-16 without mark", Utf16("[S]\r\nk=7\r\n").substr(2), "S", "k", "d", 10},
};

void ProbeReads() {
    for (const ReadCase& c : ReadCases) {
        // Removing the file first makes the "missing file" rows really find none, whatever an
        // earlier row left behind.
        std::remove(PathOf("probe.ini").c_str());
        if (c.content) {
            Put("probe.ini", *c.content);
        }
        const std::string file = PathOf("probe.ini");
        char buffer[64];
        // Filling with '#' shows which bytes the read left untouched after what it wrote.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        const DWORD length = GetPrivateProfileStringA(c.section, c.key, c.defaultText, buffer, c.size, file.c_str());
        std::printf("read %-24s -> %lu [%s]", c.label, static_cast<unsigned long>(length),
                    Visible(std::string(buffer, length + 2 <= sizeof buffer ? length + 2 : length)).c_str());
        if (c.section != nullptr && c.key != nullptr) {
            // Only a row with both a section and a key names a single value; the default of 5
            // shows when no number is found.
            std::printf(" int %d", static_cast<int>(GetPrivateProfileIntA(c.section, c.key, 5, file.c_str())));
        }
        std::printf("\n");
    }
}

void ProbeIntegers() {
    // Covers a sign, leading blanks, hex and octal spellings, text, an empty value, values beyond
    // 32 bits and trailing junk; results print as unsigned, so a -3 would appear as 4294967293.
    const char* values[] = {"7", "-3", "+4", "  12", "0x10", "010", "abc", "", "4294967297", "-2147483649", "9x"};
    for (const char* value : values) {
        Put("probe.ini", std::string("[Glimmerkins ScreenSaver]\r\nRedraw Speed=") + value + "\r\n");
        const UINT result = GetPrivateProfileIntA(Section, "Redraw Speed", 5, PathOf("probe.ini").c_str());
        std::printf("int  [%s] -> %u\n", value, result);
    }
}

// Writes, each starting from one file content.
struct WriteCase {
    // Where platforms are known to differ, and the system does not depend on it: printed as a
    // note, not held to equality.
    bool variant;
    const char* label;
    std::optional<std::string> content;
    const char* section;
    const char* key;
    const char* value;
};

// Each row is variant flag, starting content, section, key, value; a null value asks for the key
// to be deleted.
const WriteCase WriteCases[] = {
    {false, "new file", std::nullopt, Section, "Redraw Speed", "7"},
    {false, "replace", "[Glimmerkins ScreenSaver]\r\nRedraw Speed=3\r\nSelected Mode=2\r\n", Section, "Redraw Speed",
     "7"},
    {false, "add key", "[Glimmerkins ScreenSaver]\r\nRedraw Speed=3\r\n", Section, "Selected Mode", "2"},
    {false, "add section", "; kept\r\n[Other]\r\na=1\r\n", Section, "Redraw Speed", "7"},
    {false, "other case kept", "[glimmerkins screensaver]\r\nREDRAW SPEED=3\r\n", Section, "Redraw Speed", "7"},
    {true, "LF file", "[Glimmerkins ScreenSaver]\nRedraw Speed=3\nSelected Mode=2\n", Section, "Redraw Speed", "7"},
    {false, "no final line end", "[Glimmerkins ScreenSaver]\r\nRedraw Speed=3", Section, "Selected Mode", "2"},
    {false, "blanks around key", "[Glimmerkins ScreenSaver]\r\n  Redraw Speed = 3 \r\nx=1\r\n", Section, "Redraw Speed",
     "7"},
    {true, "section before other", "[Glimmerkins ScreenSaver]\r\na=1\r\n\r\n[Other]\r\nb=2\r\n", Section,
     "Selected Mode", "2"},
    {true, "value with blanks", std::nullopt, Section, "Selected Mode", "  2  "},
    {false, "delete key", "[Glimmerkins ScreenSaver]\r\nRedraw Speed=3\r\nSelected Mode=2\r\n", Section, "Redraw Speed",
     nullptr},
    {false, "empty value", "[Glimmerkins ScreenSaver]\r\nRedraw Speed=3\r\n", Section, "Redraw Speed", ""},
    {true, "CR file", "[S]\rk=1\r", "S", "j", "2"},
    {false, "section without ]", "[S\r\nk=1\r\n", "S", "k", "5"},
    {true, "key twice, deleted", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", nullptr},
    {false, "key twice, replaced", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "5"},
    {false, "name alone, replaced", "[S]\r\n k \r\nk=2\r\n", "S", "K", "5"},
    {true, "key after text", "[S]\r\nj=1\r\njunk\r\n", "S", "n", "3"},
    {false, "UTF-8 mark, replaced", "\xEF\xBB\xBF[S]\r\nk=1\r\nj=\xC3\xA9\r\n", "S", "k", "5"},
    {false, "UTF-8 mark, added", "\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", "n", "\xE9"},
    {false, "UTF-16 mark, replaced", Utf16("[S]\r\nk=1\r\nj=\xE9\r\n"), "S", "k", "5"},
    {false, "UTF-16 mark, added", Utf16("[S]\r\nk=1\r\n"), "S", "n", "\xE9"},
    {false, "UTF-16 mark, new section", Utf16("[S]\r\nk=1\r\n"), "N", "x", "7"},
    {false, "UTF-16 mark, deleted", Utf16("[S]\r\nk=1\r\nj=2\r\n"), "S", "k", nullptr},
    {false, "UTF-16 other character", Utf16("[S]\r\ng=") + "\xB1\x03" + Utf16("\r\n").substr(2), "S", "k", "5"},
    {false, "UTF-16 big-endian mark", Utf16("[S]\r\nk=1\r\n", true), "S", "k", "5"},
};

void ProbeWrites() {
    for (const WriteCase& c : WriteCases) {
        std::remove(PathOf("probe.ini").c_str());
        if (c.content) {
            Put("probe.ini", *c.content);
        }
        const BOOL done = WritePrivateProfileStringA(c.section, c.key, c.value, PathOf("probe.ini").c_str());
        // The whole file after the write is printed, not only the answer, so line ends, marks,
        // order and blanks can all be compared.
        std::printf("%swrite %-22s -> %d [%s]\n", c.variant ? "note " : "", c.label, done != 0,
                    Visible(Get("probe.ini")).c_str());
    }
}

// Writes that cannot be done: the answer and the reason the platform gives.
void ProbeRefusedWrites() {
    // A directory stands where the file should be, so the write cannot create or replace the file.
    std::filesystem::create_directory(PathOf("directory.ini"));
    // Clearing the error first means the printed code can only come from this write.
    SetLastError(0);
    BOOL done = WritePrivateProfileStringA("S", "k", "1", PathOf("directory.ini").c_str());
    std::printf("refused directory -> %d error %lu\n", done != 0, static_cast<unsigned long>(GetLastError()));
    std::filesystem::remove(PathOf("directory.ini"));
    SetLastError(0);
    // The folder in this path is never created, so the file cannot be made.
    done = WritePrivateProfileStringA("S", "k", "1", PathOf("no folder/probe.ini").c_str());
    std::printf("refused missing folder -> %d error %lu\n", done != 0, static_cast<unsigned long>(GetLastError()));
    // Wine replaces a read-only file; the platform and the stand-in refuse.
    Put("probe.ini", "[S]\r\nk=1\r\n");
    std::filesystem::permissions(PathOf("probe.ini"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
    SetLastError(0);
    done = WritePrivateProfileStringA("S", "k", "2", PathOf("probe.ini").c_str());
    std::printf("note refused read-only -> %d error %lu [%s]\n", done != 0,
                static_cast<unsigned long>(done ? 0 : GetLastError()), Visible(Get("probe.ini")).c_str());
    // Giving the owner back write access lets the removal in main and later runs over the same
    // folder replace the file.
    std::filesystem::permissions(PathOf("probe.ini"), std::filesystem::perms::owner_all);
}

}  // namespace

// Exits with 2 on wrong usage; the four probes then run in turn, each one rewriting probe.ini for
// its own cases.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: profile_probe DIRECTORY\n");
        return 2;
    }
    directory = argv[1];
    ProbeReads();
    ProbeIntegers();
    ProbeWrites();
    ProbeRefusedWrites();
    std::remove(PathOf("probe.ini").c_str());
    return 0;
}
