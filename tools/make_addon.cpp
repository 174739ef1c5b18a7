// Builds an add-on picture library ("zuzuzud.dll"): a resource-only PE DLL holding the number
// of pictures (string 1112), their names (strings from 1009) and the pictures (bitmaps from
// 111), from a folder of pictures and a list of names. BMP pictures of up to 256 colours keep
// their colour table; PNG pictures are reduced to 256 colours with libimagequant, the platform's 20 reserved
// system colours held at entries 0-9 and 246-255. The resource script is compiled with llvm-rc
// and linked with lld-link.
#include <libimagequant.h>
#include <png.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/drawing/bmp_file.h"
#include "platform/linux/resources/module_table.h"

// Turns a folder of BMP and PNG pictures and a list of names into a resource-only DLL. main parses
// the command line into Options and calls Build, which gathers and sorts the picture files,
// settles one name per picture and writes a resource script into a WorkDirectory. Each picture
// goes through ReadPicture, which picks ReadIndexedBmp or ReadPng by its leading bytes; PNGs go on
// to Quantize, and every result is written back as an 8-bit BMP that the script lists as a BITMAP
// resource. The script is compiled and linked by tools that FindTool locates and Run starts with
// environ as their environment, and the library is then moved into place. Every refusal is a
// thrown Failure that main reports with exit status 1.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Printed to standard output for -h or --help, and after a usage error to standard error with exit
// status 2.
constexpr const char* Usage = R"(Usage: make_addon [options] PICTURE_FOLDER

Builds an add-on picture library for Glimmerkins from the pictures in PICTURE_FOLDER, taken
in the order of their file names (letters compared without regard to case).

Pictures: BMP files of up to 256 colours (uncompressed or run-length coded) are stored with
their own colour table as 8-bit pictures; PNG files are reduced to an 8-bit picture whose
colour table keeps the platform's 20 reserved colours. Any other file in the folder is
refused. A picture should be 640 x 360 (a sheet of 4 x 3 frames of 160 x 120); another size
is accepted with a warning, up to 4096 x 4096 pixels in all (the most the saver loads), and
the library as a whole up to 64 MiB.

Options:
  -o, --output FILE   the library to write (default: zuzuzud.dll)
  -n, --names FILE    the pictures' names, one a line, in the pictures' order (UTF-8);
                      default: names.txt in the folder if it is there, else the file names
                      without their extensions
      --count TEXT    store TEXT as the picture count instead of the number of pictures
      --keep DIR      keep the resource script, the 8-bit pictures and the .res in DIR
  -h, --help          show this text

The saver lists at most 9 add-on pictures and shows at most 39 characters of a name.
Environment: GLIMMERKINS_LLVM_RC and GLIMMERKINS_LLD_LINK name the tools to use.
)";

// One sheet of 4 x 3 frames of 160 x 120, since 4 x 160 = 640 and 3 x 120 = 360; another size only
// draws a warning in Build, and TooLarge uses these numbers for its estimate.
constexpr int SheetWidth = 640, SheetHeight = 360;
// Used only for a warning: more pictures than this are still built into the library.
constexpr int CatalogueAddons = 9;
// Counted in UTF-16 units in Build; a longer name is still stored whole, with a warning.
constexpr int NameLimit = 39;

// The defaulted equality lets std::find look a quantizer colour up among the reserved colours.
struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The platform's reserved colours: entries 0-9 and 246-255 of every colour table.
constexpr std::array<Rgb, 20> SystemColours = {{{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                                {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                                {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                                {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                                {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}}};
// Maps a reserved colour's position to its table entry: 0 to 9 stay where they are, 10 to 19 move
// up by 236, so 10 becomes 246 and 19 becomes 255.
int SystemSlot(int i) {
    return i < 10 ? i : 236 + i;
}

// The tool's one error type: thrown anywhere below Build and caught in main, which prints the
// message after the program name and returns 1.
struct Failure {
    std::string message;
};

// Reads the whole file as raw bytes; only a failure to open it is reported, as a Failure naming
// the path.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Failure{"cannot read " + path.string()};
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What to do about a picture the saver would not load because of its size.
std::string ScaleHint(std::int64_t width, std::int64_t height) {
    // Takes 64-bit sizes so a header's full field can be shown; the text gives the side limit from
    // PictureSideLimit and suggests the sheet size.
    return std::to_string(width) + " x " + std::to_string(height) +
           " pixels is more than the saver loads (at most 4096 x 4096 pixels in all, neither side over " +
           std::to_string(standin::PictureSideLimit) + "); scale it to " + std::to_string(SheetWidth) + " x " +
           std::to_string(SheetHeight) + " (4 x 3 frames of 160 x 120)";
}

// An uncompressed or run-length coded BMP of 1, 4 or 8 bits, as an 8-bit picture with its own
// colour table. Its size is checked from the header before anything is decoded.
standin::Surface ReadIndexedBmp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    standin::DibFault fault = standin::DibFault::Damaged;
    const std::optional<standin::DibLayout> layout = standin::ReadBmpFileLayout(bytes, error, &fault);
    if (!layout) {
        // A header refused for its size is reported from its raw fields: bytes 18 and 22 hold the
        // width and height of the info header that follows the 14-byte file header, and 26 bytes
        // are needed to read both.
        if (fault == standin::DibFault::Size && bytes.size() >= 26) {
            const auto field = [&](std::size_t at) {
                return std::int32_t(std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                                    std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24);
            };
            // The height is shown as its absolute value, since a top-down BMP stores a negative
            // height.
            throw Failure{name + ": " + ScaleHint(field(18), std::llabs(std::int64_t(field(22))))};
        }
        // A compression kind the decoder does not take gets advice on re-saving the picture
        // instead of the decoder's own message.
        if (fault == standin::DibFault::Compression) {
            throw Failure{name +
                          ": a compressed BMP of a kind the saver cannot read; save it uncompressed (with "
                          "ImageMagick: convert IN -compress None BMP3:OUT.bmp) or as PNG"};
        }
        // Any other fault keeps only the part of the decoder's message after its first ': ', led
        // by this file's name.
        throw Failure{name + ": " + error.substr(error.find(": ") + 2)};
    }
    // Decided from the layout alone, so a picture of more than 8 bits per pixel is refused without
    // decoding its pixels.
    if (layout->bits > 8) {
        throw Failure{name + ": a " + std::to_string(layout->bits) +
                      "-bit BMP; only BMP pictures of up to 256 colours are taken as they are (save it as PNG to "
                      "have it reduced)"};
    }
    // Decodes the same bytes again in full, now that the layout has passed both checks.
    std::optional<standin::Surface> picture = standin::DecodeBmpFile(bytes, error);
    if (!picture) {
        throw Failure{name + ": " + error.substr(error.find(": ") + 2)};
    }
    return std::move(*picture);
}

// Reduces an RGBA picture to 256 colours, the reserved colours fixed at their entries.
standin::Surface Quantize(const std::string& name, int width, int height, std::vector<std::uint8_t>& rgba) {
    // Transparent parts would show as black on the saver's screen: make that explicit.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // Premultiplies each channel by alpha and makes the pixel opaque: with alpha 128 a channel
        // of 255 becomes (255 x 128 + 127) / 255 = 128, alpha 0 gives black and alpha 255 leaves
        // the channel unchanged.
        const unsigned alpha = rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            rgba[i + c] = std::uint8_t((rgba[i + c] * alpha + 127) / 255);
        }
        rgba[i + 3] = 255;
    }
    // The attributes cap the palette at 256, the image wraps the caller's rgba buffer, which stays
    // alive until the image is destroyed below, and the reserved colours are fixed before
    // quantizing so the palette is built around them.
    liq_attr* attributes = liq_attr_create();
    liq_set_max_colors(attributes, 256);
    liq_image* image = liq_image_create_rgba(attributes, rgba.data(), width, height, 0);
    for (const Rgb& c : SystemColours) {
        liq_image_add_fixed_color(image, liq_color{c.r, c.g, c.b, 255});
    }
    liq_result* result = nullptr;
    // On failure the objects made so far are released before the Failure is thrown.
    if (image == nullptr || liq_image_quantize(image, attributes, &result) != LIQ_OK) {
        if (image) {
            liq_image_destroy(image);
        }
        liq_attr_destroy(attributes);
        throw Failure{name + ": the colour reduction failed"};
    }
    // Full dithering is set on the result before remapping, which writes one palette index per
    // pixel into remapped.
    liq_set_dithering_level(result, 1.0f);
    std::vector<std::uint8_t> remapped(std::size_t(width) * std::size_t(height));
    liq_write_remapped_image(result, image, remapped.data(), remapped.size());
    const liq_palette* palette = liq_get_palette(result);

    // Lay the quantizer's colours into the table: reserved colours to their own entries, the
    // rest to entries 10 to 245.
    std::array<Rgb, 256> table{};
    // Written first and never overwritten, because free entries are handed out only from 10 to
    // 245.
    for (int i = 0; i < 20; ++i) {
        table[SystemSlot(i)] = SystemColours[i];
    }
    // slotOf turns a quantizer palette index into the final table entry; nextFree hands out
    // entries 10 to 245, 236 in all.
    std::array<std::uint8_t, 256> slotOf{};
    int nextFree = 10;
    for (unsigned i = 0; i < palette->count; ++i) {
        const Rgb colour{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
        // A palette colour equal to a reserved colour reuses that colour's fixed entry instead of
        // taking a free one.
        auto reserved = std::find(SystemColours.begin(), SystemColours.end(), colour);
        if (reserved != SystemColours.end()) {
            slotOf[i] = std::uint8_t(SystemSlot(int(reserved - SystemColours.begin())));
        } else if (nextFree <= 245) {
            table[nextFree] = colour;
            slotOf[i] = std::uint8_t(nextFree++);
        } else {
            // No free entry left (only when the quantizer dropped a reserved colour): nearest one.
            int best = 0, bestDistance = 1 << 30;
            // Squared RGB distance over the whole table; on a tie the lowest entry wins, because
            // only a strictly smaller distance replaces best.
            for (int s = 0; s < 256; ++s) {
                const Rgb& t = table[s];
                const int d = (t.r - colour.r) * (t.r - colour.r) + (t.g - colour.g) * (t.g - colour.g) +
                              (t.b - colour.b) * (t.b - colour.b);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = s;
                }
            }
            slotOf[i] = std::uint8_t(best);
        }
    }
    // Packs each entry as 0x00RRGGBB, so r 1, g 2, b 3 gives 0x010203.
    std::array<std::uint32_t, 256> xrgb{};
    for (int i = 0; i < 256; ++i) {
        xrgb[i] = std::uint32_t(table[i].r) << 16 | std::uint32_t(table[i].g) << 8 | table[i].b;
    }
    standin::Surface picture = standin::Surface::MakeIndexed(width, height, xrgb);
    // Rewrites every pixel from the quantizer's index to the table entry chosen above.
    for (std::size_t p = 0; p < remapped.size(); ++p) {
        picture.indices[p] = slotOf[remapped[p]];
    }
    // The quantizer objects are released only after their palette and pixels have been copied out.
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attributes);
    return picture;
}

standin::Surface ReadPng(const fs::path& path) {
    const std::string name = path.filename().string();
    // The simplified libpng API needs the structure zeroed and its version set before the header
    // is read.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw Failure{name + ": not a readable PNG picture (" + image.message + ")"};
    }
    // The header alone tells the size: refuse before the pixels are inflated.
    std::string error;
    if (!standin::PictureSizeAllowed(image.width, image.height, error)) {
        png_image_free(&image);
        throw Failure{name + ": " + ScaleHint(image.width, image.height)};
    }
    // Asking for RGBA has libpng convert any PNG colour type, and PNG_IMAGE_SIZE then comes to
    // width x height x 4 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        // The message is kept in the image structure, so it is copied before png_image_free.
        std::string message = image.message;
        png_image_free(&image);
        throw Failure{name + ": damaged PNG picture (" + message + ")"};
    }
    // Every PNG goes through Quantize, even one that already has 256 colours or fewer.
    return Quantize(name, int(image.width), int(image.height), rgba);
}

standin::Surface ReadPicture(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    // The kind is chosen from the leading bytes, not the file's extension: 'BM' for BMP, the
    // 8-byte signature for PNG.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return ReadIndexedBmp(path.filename().string(), bytes);
    }
    static constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::equal(PngSignature, PngSignature + 8, bytes.begin())) {
        return ReadPng(path);
    }
    throw Failure{path.filename().string() + ": neither a BMP nor a PNG picture"};
}

// The stream is checked only after the write, which catches both a failed open and a failed write.
void WriteBmp(const fs::path& path, const standin::Surface& picture) {
    const std::vector<std::uint8_t> out = standin::EncodeBmpFile(picture);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!file) {
        throw Failure{"cannot write " + path.string()};
    }
}

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD (shown as '?' by the saver).
std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        // The lead byte's high bits give the number of continuation bytes: 0xxxxxxx none, 110xxxxx
        // one, 1110xxxx two, 11110xxx three; any other lead counts as malformed.
        const unsigned char lead = text[i];
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t c = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        // The whole sequence must lie inside the text and each continuation byte must be 10xxxxxx;
        // each one adds six bits to c.
        bool ok = extra >= 0 && i + std::size_t(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char next = text[i + k];
            ok = (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        // On a malformed sequence only the lead byte is skipped, so the next byte is tried as a
        // new lead.
        if (!ok || c > 0x10FFFF) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // Above the basic plane a surrogate pair is built: bytes F0 9F 98 80 give U+1F600, less
        // 0x10000 is 0xF600, so the pair is 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
        i += std::size_t(extra) + 1;
    }
    return out;
}

// A wide string literal of the resource script: printable ASCII as it is, everything else
// (quotes and backslashes included) as a \x escape of its UTF-16 unit.
std::string RcLiteral(const std::string& utf8) {
    // For example, the name Say "hi" becomes L"Say \x0022hi\x0022", and é (bytes C3 A9) becomes
    // \x00e9.
    std::string out = "L\"";
    char escape[8];
    for (char16_t unit : Utf8ToUtf16(utf8)) {
        if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
            out.push_back(char(unit));
        } else {
            // Eight bytes hold the backslash, the x, four hex digits and the terminator, and every
            // UTF-16 unit fits in four digits.
            std::snprintf(escape, sizeof escape, "\\x%04x", unsigned(unit));
            out += escape;
        }
    }
    return out + "\"";
}

std::string Lower(std::string text) {
    // Each byte goes through unsigned char before tolower, which keeps tolower's argument in range
    // for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// One name per line, in the pictures' order; a blank line inside the file stays as an empty name.
std::vector<std::string> ReadNames(const fs::path& path) {
    std::ifstream file(path);
    if (!file) {
        throw Failure{"cannot read the names file " + path.string()};
    }
    std::vector<std::string> names;
    for (std::string line; std::getline(file, line);) {
        // A trailing carriage return is dropped, so a file with CRLF line ends gives the same
        // names.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        names.push_back(line);
    }
    // Blank lines at the end are not names.
    while (!names.empty() && names.back().empty()) {
        names.pop_back();
    }
    return names;
}

// Order of choice: a non-empty environment variable as given, then the build-time path if it
// exists, then each name in turn across the PATH directories; the first executable found wins.
fs::path FindTool(const char* environmentName, const char* builtPath, std::initializer_list<const char*> names) {
    if (const char* chosen = std::getenv(environmentName); chosen && *chosen) {
        return chosen;
    }
    std::error_code error;
    if (builtPath && *builtPath && fs::exists(builtPath, error)) {
        return builtPath;
    }
    const char* pathVariable = std::getenv("PATH");
    // Without PATH, two fixed directories are searched.
    std::string search = pathVariable ? pathVariable : "/usr/bin:/bin";
    for (const char* name : names) {
        std::size_t start = 0;
        // The <= lets a trailing empty segment be tried; an empty segment makes the candidate the
        // bare name, relative to the current directory.
        while (start <= search.size()) {
            std::size_t end = search.find(':', start);
            if (end == std::string::npos) {
                end = search.size();
            }
            const fs::path candidate = fs::path(search.substr(start, end - start)) / name;
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
            start = end + 1;
        }
    }
    // The message names only the first name in the list.
    throw Failure{std::string("cannot find ") + *names.begin() + " (set " + environmentName + ")"};
}

// Runs a program with its arguments (no shell) in `directory`; throws when it fails.
void Run(const fs::path& directory, const std::vector<std::string>& arguments) {
    // argv points into the strings of arguments, which stay alive until the spawn returns;
    // posix_spawn needs the list to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in directory, so relative file names in its arguments and in the resource
    // script are found there.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t child = 0;
    // posix_spawn does not search PATH, so arguments[0] must be a path such as the ones FindTool
    // returns.
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, hence strerror(started).
    if (started != 0) {
        throw Failure{"cannot run " + arguments[0] + ": " + std::strerror(started)};
    }
    int status = 0;
    // Waits again after an interruption by a signal.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool killed by a signal counts as failed, as does one that exits with a status other than
    // zero.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw Failure{arguments[0] + " failed"};
    }
}

// Filled by main from the command line; folder is the only required field, and each empty optional
// selects Build's default.
struct Options {
    fs::path folder;
    fs::path output = "zuzuzud.dll";
    std::optional<fs::path> names;
    std::optional<std::string> count;
    std::optional<fs::path> keep;
};

// The place for the script, the 8-bit pictures and the tools' output: a --keep directory is
// created if needed and left in place, while a fresh temporary directory is removed by the
// destructor, also when a Failure unwinds Build.
class WorkDirectory {
public:
    explicit WorkDirectory(const std::optional<fs::path>& keep) {
        if (keep) {
            fs::create_directories(*keep);
            path_ = fs::absolute(*keep);
            kept_ = true;
        } else {
            std::string pattern = (fs::temp_directory_path() / "make_addon-XXXXXX").string();
            // mkdtemp fills in the six X's in place, which is why pattern is passed as writable
            // data and then taken as the path.
            if (::mkdtemp(pattern.data()) == nullptr) {
                throw Failure{"cannot make a temporary directory"};
            }
            path_ = pattern;
        }
    }
    ~WorkDirectory() {
        if (!kept_) {
            // Errors from the removal are ignored, so the destructor never throws.
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    bool kept_ = false;
};

// The saver does not load a library over its module limit: say so, and what to do about it.
std::string TooLarge(std::uintmax_t bytes, std::size_t pictures) {
    // An 8-bit sheet BMP is a 14-byte file header, a 40-byte info header, 256 four-byte table
    // entries and one byte per pixel (rows of 640 need no padding): 1,078 + 230,400 = 231,478
    // bytes, shown as 226 KiB, or 2,034 KiB for 9 pictures.
    const std::uintmax_t sheetBytes = 14 + 40 + 256 * 4 + std::uintmax_t(SheetWidth) * SheetHeight;
    return "the library would take more than " + std::to_string(bytes >> 20) + " MiB, and the saver loads none over " +
           std::to_string(standin::ModuleFileLimit >> 20) + " MiB; scale the pictures to " +
           std::to_string(SheetWidth) + " x " + std::to_string(SheetHeight) + " (" + std::to_string(sheetBytes >> 10) +
           " KiB each, " + std::to_string((sheetBytes * pictures) >> 10) + " KiB for " + std::to_string(pictures) + ")";
}

int Build(const Options& options) {
    std::error_code error;
    // The folder and the output's folder are checked first, so nothing is built when the result
    // could not be written.
    if (!fs::is_directory(options.folder, error)) {
        throw Failure{options.folder.string() + " is not a folder"};
    }
    if (const fs::path target = fs::absolute(options.output).parent_path(); !fs::is_directory(target, error)) {
        throw Failure{"cannot write " + options.output.string() + ": there is no folder " + target.string()};
    }
    const fs::path defaultNames = options.folder / "names.txt";
    std::vector<fs::path> pictures;
    // Skipped: anything that is not a regular file, hidden files, the default names file and the
    // file given with --names, so neither names file is taken as a picture.
    for (const fs::directory_entry& entry : fs::directory_iterator(options.folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.front() == '.' || entry.path() == defaultNames ||
            (options.names && fs::equivalent(entry.path(), *options.names, error))) {
            continue;
        }
        pictures.push_back(entry.path());
    }
    // File names are compared in lower case, so B.png sorts after a.png; this order decides which
    // name and which resource numbers each picture gets.
    std::sort(pictures.begin(), pictures.end(), [](const fs::path& a, const fs::path& b) {
        return Lower(a.filename().string()) < Lower(b.filename().string());
    });
    if (pictures.empty()) {
        throw Failure{"there are no pictures in " + options.folder.string() + "; put BMP or PNG pictures of " +
                      std::to_string(SheetWidth) + " x " + std::to_string(SheetHeight) + " there"};
    }

    std::vector<std::string> names;
    // Names come from --names, else from names.txt in the folder, else from the file names without
    // extensions; in each case their count must equal the number of pictures.
    if (options.names) {
        names = ReadNames(*options.names);
    } else if (fs::exists(defaultNames, error)) {
        names = ReadNames(defaultNames);
    } else {
        for (const fs::path& p : pictures) {
            names.push_back(p.stem().string());
        }
    }
    if (names.size() != pictures.size()) {
        throw Failure{std::to_string(pictures.size()) + " pictures but " + std::to_string(names.size()) +
                      " names; give one name a line for each picture, in the pictures' order"};
    }
    if (pictures.size() > std::size_t(CatalogueAddons)) {
        std::fprintf(stderr, "make_addon: warning: %zu pictures; the saver offers only the first %d\n", pictures.size(),
                     CatalogueAddons);
    }
    // Resource numbers are 16-bit: names run from 1009 and pictures from 111, so the last of each
    // must stay within 0xFFFF; the bound for names, 64,526 pictures, is the tighter one.
    if (pictures.size() > 0xFFFF - 1009 || pictures.size() > 0xFFFF - 111) {
        throw Failure{"too many pictures"};
    }

    // Created only after the checks that need no files, so its destructor clears it on any later
    // Failure.
    WorkDirectory work(options.keep);
    std::string script = "// Made by make_addon.\nLANGUAGE 0x09, 0x01\n\nSTRINGTABLE\nBEGIN\n";
    // String 1112 holds the count as text: the number of pictures, or the text given with --count,
    // unchecked.
    script += "    1112 " + RcLiteral(options.count.value_or(std::to_string(pictures.size()))) + "\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Counted in UTF-16 units, so a character above the basic plane counts twice.
        if (Utf8ToUtf16(names[i]).size() > std::size_t(NameLimit)) {
            std::fprintf(stderr, "make_addon: warning: the name \"%s\" is longer than %d characters and will be cut\n",
                         names[i].c_str(), NameLimit);
        }
        // An empty string is not stored at all; the saver then shows an empty name, as intended.
        if (!names[i].empty()) {
            // Name i becomes string 1009 + i, so the third picture's name is string 1011; strings
            // and bitmaps are paired by index alone.
            script += "    " + std::to_string(1009 + i) + " " + RcLiteral(names[i]) + "\n";
        }
    }
    script += "END\n\n";
    std::uintmax_t pictureBytes = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Pictures are read one at a time, each written out before the next is read.
        const standin::Surface picture = ReadPicture(pictures[i]);
        if (picture.width != SheetWidth || picture.height != SheetHeight) {
            std::fprintf(stderr,
                         "make_addon: warning: %s is %d x %d; the saver expects %d x %d (4 x 3 frames of 160 x 120)\n",
                         pictures[i].filename().c_str(), picture.width, picture.height, SheetWidth, SheetHeight);
        }
        // The files are numbered from 1 while the resources start at 111: picture1.bmp becomes
        // bitmap 111.
        const std::string file = "picture" + std::to_string(i + 1) + ".bmp";
        WriteBmp(work.path() / file, picture);
        // Stop before the tools copy it all once more when the pictures alone are too big.
        pictureBytes += fs::file_size(work.path() / file);
        // The running total is checked after each picture, so the build stops at the first picture
        // that takes it over the limit.
        if (pictureBytes > standin::ModuleFileLimit) {
            throw Failure{TooLarge(pictureBytes, pictures.size())};
        }
        script += std::to_string(111 + i) + " BITMAP \"" + file + "\"\n";
    }
    {
        // Kept in its own block so the stream is flushed and closed before the resource compiler
        // reads the file.
        std::ofstream rc(work.path() / "addon.rc", std::ios::binary);
        rc << script;
        if (!rc) {
            throw Failure{"cannot write the resource script"};
        }
    }
#ifndef MAKE_ADDON_LLVM_RC
// Without a path given at build time, the empty string makes FindTool skip that step.
#define MAKE_ADDON_LLVM_RC ""
#endif
#ifndef MAKE_ADDON_LLD_LINK
#define MAKE_ADDON_LLD_LINK ""
#endif
    // The tools are looked up only after the script and pictures are written.
    const fs::path rc = FindTool("GLIMMERKINS_LLVM_RC", MAKE_ADDON_LLVM_RC, {"llvm-rc", "llvm-rc-14", "llvm-rc-15"});
    const fs::path link =
        FindTool("GLIMMERKINS_LLD_LINK", MAKE_ADDON_LLD_LINK, {"lld-link", "lld-link-14", "lld-link-15"});
    // The compiler turns addon.rc into addon.res; the linker wraps it in an x64 DLL with no entry
    // point, also writing an import library that nothing here uses.
    Run(work.path(), {rc.string(), "/nologo", "/fo", "addon.res", "addon.rc"});
    Run(work.path(), {link.string(), "/nologo", "/dll", "/noentry", "/machine:x64", "/out:addon.dll",
                      "/implib:addon.lib", "addon.res"});
    // The finished file is checked against the same limit as the pictures, since the library adds
    // its own headers and the script to the picture bytes.
    if (const std::uintmax_t size = fs::file_size(work.path() / "addon.dll"); size > standin::ModuleFileLimit) {
        throw Failure{TooLarge(size, pictures.size())};
    }
    // Put the library in place in one step, so an earlier library there is never left half
    // overwritten: copy beside it, then rename over it.
    const fs::path output = fs::absolute(options.output);
    // Because the staged copy sits in the output's own folder, the rename stays within one file
    // system.
    const fs::path staged = output.parent_path() / ("." + output.filename().string() + ".new");
    fs::copy_file(work.path() / "addon.dll", staged, fs::copy_options::overwrite_existing);
    fs::rename(staged, output);
    // Prints the absolute path of the written library.
    std::printf("wrote %s with %zu pictures\n", output.c_str(), pictures.size());
    return 0;
}

}  // namespace

// Any argument that starts with '-' must be a known option, the first other argument is the folder
// and a second one is refused; the exit status is 0 on success or help, 2 for a usage error and 1
// when the build fails.
int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Returns the argument after option i and moves i past it; an option with nothing after it
    // ends the program with status 2.
    auto value = [&](std::size_t& i) -> std::string {
        if (i + 1 >= arguments.size()) {
            std::fprintf(stderr, "make_addon: %s needs a value\n%s", arguments[i].c_str(), Usage);
            std::exit(2);
        }
        return arguments[++i];
    };
    bool haveFolder = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "-h" || a == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (a == "-o" || a == "--output") {
            options.output = value(i);
        } else if (a == "-n" || a == "--names") {
            options.names = value(i);
        } else if (a == "--count") {
            options.count = value(i);
        } else if (a == "--keep") {
            options.keep = value(i);
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "make_addon: unknown option %s\n%s", a.c_str(), Usage);
            return 2;
        } else if (haveFolder) {
            std::fprintf(stderr, "make_addon: only one picture folder, please\n%s", Usage);
            return 2;
        } else {
            options.folder = a;
            haveFolder = true;
        }
    }
    if (!haveFolder) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // Failure carries the tool's own messages, while filesystem errors and other standard
    // exceptions are reported with their own text.
    try {
        return Build(options);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "make_addon: %s\n", failure.message.c_str());
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "make_addon: %s\n", exception.what());
    }
    return 1;
}
