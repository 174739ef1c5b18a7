// Builds an add-on picture library ("zuzuzud.dll"): a resource-only PE DLL holding the number
// of pictures (string 1112), their names (strings from 1009) and the pictures (bitmaps from
// 111), from a folder of pictures and a list of names. 8-bit BMP pictures are stored as they
// are; PNG pictures are reduced to 256 colours with libimagequant, the platform's 20 reserved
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* Usage = R"(Usage: make_addon [options] PICTURE_FOLDER

Builds an add-on picture library for Glimmerkins from the pictures in PICTURE_FOLDER, taken
in the order of their file names (letters compared without regard to case).

Pictures: 8-bit uncompressed BMP files are stored as they are; PNG files are reduced to an
8-bit picture whose colour table keeps the platform's 20 reserved colours. Any other file in
the folder is refused. A picture should be 640 x 360 (a sheet of 4 x 3 frames of 160 x 120);
another size is accepted with a warning.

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

constexpr int MaxSide = 16384;
constexpr int SheetWidth = 640, SheetHeight = 360;
constexpr int CatalogueAddons = 9;
constexpr int NameLimit = 39;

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
int SystemSlot(int i) {
    return i < 10 ? i : 236 + i;
}

// An 8-bit picture, top row first.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::array<Rgb, 256> table{};
    int tableEntries = 256;
    std::vector<std::uint8_t> pixels;
};

struct Failure {
    std::string message;
};

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t Read16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Failure{"cannot read " + path.string()};
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

IndexedPicture ReadEightBitBmp(const fs::path& path, const std::vector<std::uint8_t>& b) {
    const std::string name = path.filename().string();
    if (b.size() < 14 + 40) {
        throw Failure{name + ": truncated BMP file"};
    }
    const std::uint32_t pixelOffset = Read32(b, 10);
    const std::uint32_t headerSize = Read32(b, 14);
    if (headerSize < 40 || headerSize > b.size() - 14) {
        throw Failure{name + ": unsupported BMP header (only the 40-byte header and its longer forms)"};
    }
    const std::int32_t width = std::int32_t(Read32(b, 18));
    const std::int32_t storedHeight = std::int32_t(Read32(b, 22));
    const int bits = Read16(b, 28);
    const std::uint32_t compression = Read32(b, 30);
    const std::uint32_t coloursUsed = Read32(b, 46);
    if (bits != 8) {
        throw Failure{name + ": a " + std::to_string(bits) +
                      "-bit BMP; only 8-bit BMP pictures are taken as they are (save it as PNG to have it reduced)"};
    }
    if (compression != 0 || Read16(b, 26) != 1) {
        throw Failure{name + ": a compressed BMP; only uncompressed 8-bit BMP pictures are accepted"};
    }
    const std::int64_t height = std::abs(std::int64_t(storedHeight));
    if (width <= 0 || width > MaxSide || height == 0 || height > MaxSide) {
        throw Failure{name + ": picture size out of range"};
    }
    if (coloursUsed > 256) {
        throw Failure{name + ": colour table of more than 256 entries"};
    }
    IndexedPicture picture;
    picture.width = width;
    picture.height = int(height);
    picture.tableEntries = coloursUsed == 0 ? 256 : int(coloursUsed);
    const std::uint64_t table = 14 + std::uint64_t(headerSize);
    const std::uint64_t rowBytes = (std::uint64_t(width) + 3) & ~std::uint64_t(3);
    if (table + std::uint64_t(picture.tableEntries) * 4 > b.size() || pixelOffset > b.size() ||
        rowBytes * std::uint64_t(height) > b.size() - pixelOffset) {
        throw Failure{name + ": BMP file shorter than its header says"};
    }
    for (int i = 0; i < picture.tableEntries; ++i) {
        picture.table[i] = {b[table + i * 4 + 2], b[table + i * 4 + 1], b[table + i * 4]};
    }
    picture.pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < picture.height; ++y) {
        const int stored = storedHeight < 0 ? y : picture.height - 1 - y;
        std::memcpy(&picture.pixels[std::size_t(y) * width], &b[pixelOffset + rowBytes * stored], std::size_t(width));
    }
    return picture;
}

// Reduces an RGBA picture to 256 colours, the reserved colours fixed at their entries.
IndexedPicture Quantize(const std::string& name, int width, int height, std::vector<std::uint8_t>& rgba) {
    // Transparent parts would show as black on the saver's screen: make that explicit.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            rgba[i + c] = std::uint8_t((rgba[i + c] * alpha + 127) / 255);
        }
        rgba[i + 3] = 255;
    }
    liq_attr* attributes = liq_attr_create();
    liq_set_max_colors(attributes, 256);
    liq_image* image = liq_image_create_rgba(attributes, rgba.data(), width, height, 0);
    for (const Rgb& c : SystemColours) {
        liq_image_add_fixed_color(image, liq_color{c.r, c.g, c.b, 255});
    }
    liq_result* result = nullptr;
    if (image == nullptr || liq_image_quantize(image, attributes, &result) != LIQ_OK) {
        if (image) {
            liq_image_destroy(image);
        }
        liq_attr_destroy(attributes);
        throw Failure{name + ": the colour reduction failed"};
    }
    liq_set_dithering_level(result, 1.0f);
    std::vector<std::uint8_t> remapped(std::size_t(width) * std::size_t(height));
    liq_write_remapped_image(result, image, remapped.data(), remapped.size());
    const liq_palette* palette = liq_get_palette(result);

    // Lay the quantizer's colours into the table: reserved colours to their own entries, the
    // rest to entries 10 to 245.
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    for (int i = 0; i < 20; ++i) {
        picture.table[SystemSlot(i)] = SystemColours[i];
    }
    std::array<std::uint8_t, 256> slotOf{};
    int nextFree = 10;
    for (unsigned i = 0; i < palette->count; ++i) {
        const Rgb colour{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
        auto reserved = std::find(SystemColours.begin(), SystemColours.end(), colour);
        if (reserved != SystemColours.end()) {
            slotOf[i] = std::uint8_t(SystemSlot(int(reserved - SystemColours.begin())));
        } else if (nextFree <= 245) {
            picture.table[nextFree] = colour;
            slotOf[i] = std::uint8_t(nextFree++);
        } else {
            // No free entry left (only when the quantizer dropped a reserved colour): nearest one.
            int best = 0, bestDistance = 1 << 30;
            for (int s = 0; s < 256; ++s) {
                const Rgb& t = picture.table[s];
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
    picture.pixels.resize(remapped.size());
    for (std::size_t p = 0; p < remapped.size(); ++p) {
        picture.pixels[p] = slotOf[remapped[p]];
    }
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attributes);
    return picture;
}

IndexedPicture ReadPng(const fs::path& path) {
    const std::string name = path.filename().string();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw Failure{name + ": not a readable PNG picture (" + image.message + ")"};
    }
    if (image.width == 0 || image.height == 0 || image.width > MaxSide || image.height > MaxSide) {
        png_image_free(&image);
        throw Failure{name + ": picture size out of range"};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        throw Failure{name + ": damaged PNG picture (" + message + ")"};
    }
    return Quantize(name, int(image.width), int(image.height), rgba);
}

IndexedPicture ReadPicture(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return ReadEightBitBmp(path, bytes);
    }
    static constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::equal(PngSignature, PngSignature + 8, bytes.begin())) {
        return ReadPng(path);
    }
    throw Failure{path.filename().string() + ": neither a BMP nor a PNG picture"};
}

// Writes the picture as a BMP file in the one layout the saver's pictures use: 40-byte header,
// bottom-up rows padded to 4 bytes, a 256-entry colour table.
void WriteBmp(const fs::path& path, const IndexedPicture& picture) {
    std::vector<std::uint8_t> out;
    auto put16 = [&](std::uint32_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const std::uint32_t rowBytes = (std::uint32_t(picture.width) + 3) & ~3u;
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    out.push_back('B');
    out.push_back('M');
    put32(offset + rowBytes * std::uint32_t(picture.height));
    put32(0);
    put32(offset);
    put32(40);
    put32(std::uint32_t(picture.width));
    put32(std::uint32_t(picture.height));
    put16(1);
    put16(8);
    put32(0);
    put32(rowBytes * std::uint32_t(picture.height));
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int i = 0; i < 256; ++i) {
        const Rgb c = i < picture.tableEntries ? picture.table[i] : Rgb{0, 0, 0};
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        const auto row = picture.pixels.begin() + std::ptrdiff_t(y) * picture.width;
        out.insert(out.end(), row, row + picture.width);
        out.resize(out.size() + (rowBytes - std::uint32_t(picture.width)), 0);
    }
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
        const unsigned char lead = text[i];
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t c = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        bool ok = extra >= 0 && i + std::size_t(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char next = text[i + k];
            ok = (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        if (!ok || c > 0x10FFFF) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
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
    std::string out = "L\"";
    char escape[8];
    for (char16_t unit : Utf8ToUtf16(utf8)) {
        if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
            out.push_back(char(unit));
        } else {
            std::snprintf(escape, sizeof escape, "\\x%04x", unsigned(unit));
            out += escape;
        }
    }
    return out + "\"";
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::vector<std::string> ReadNames(const fs::path& path) {
    std::ifstream file(path);
    if (!file) {
        throw Failure{"cannot read the names file " + path.string()};
    }
    std::vector<std::string> names;
    for (std::string line; std::getline(file, line);) {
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

fs::path FindTool(const char* environmentName, const char* builtPath, std::initializer_list<const char*> names) {
    if (const char* chosen = std::getenv(environmentName); chosen && *chosen) {
        return chosen;
    }
    std::error_code error;
    if (builtPath && *builtPath && fs::exists(builtPath, error)) {
        return builtPath;
    }
    const char* pathVariable = std::getenv("PATH");
    std::string search = pathVariable ? pathVariable : "/usr/bin:/bin";
    for (const char* name : names) {
        std::size_t start = 0;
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
    throw Failure{std::string("cannot find ") + *names.begin() + " (set " + environmentName + ")"};
}

// Runs a program with its arguments (no shell) in `directory`; throws when it fails.
void Run(const fs::path& directory, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t child = 0;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        throw Failure{"cannot run " + arguments[0] + ": " + std::strerror(started)};
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw Failure{arguments[0] + " failed"};
    }
}

struct Options {
    fs::path folder;
    fs::path output = "zuzuzud.dll";
    std::optional<fs::path> names;
    std::optional<std::string> count;
    std::optional<fs::path> keep;
};

class WorkDirectory {
public:
    explicit WorkDirectory(const std::optional<fs::path>& keep) {
        if (keep) {
            fs::create_directories(*keep);
            path_ = fs::absolute(*keep);
            kept_ = true;
        } else {
            std::string pattern = (fs::temp_directory_path() / "make_addon-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) {
                throw Failure{"cannot make a temporary directory"};
            }
            path_ = pattern;
        }
    }
    ~WorkDirectory() {
        if (!kept_) {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    bool kept_ = false;
};

int Build(const Options& options) {
    std::error_code error;
    if (!fs::is_directory(options.folder, error)) {
        throw Failure{options.folder.string() + " is not a folder"};
    }
    if (const fs::path target = fs::absolute(options.output).parent_path(); !fs::is_directory(target, error)) {
        throw Failure{"cannot write " + options.output.string() + ": there is no folder " + target.string()};
    }
    const fs::path defaultNames = options.folder / "names.txt";
    std::vector<fs::path> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(options.folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.front() == '.' || entry.path() == defaultNames ||
            (options.names && fs::equivalent(entry.path(), *options.names, error))) {
            continue;
        }
        pictures.push_back(entry.path());
    }
    std::sort(pictures.begin(), pictures.end(), [](const fs::path& a, const fs::path& b) {
        return Lower(a.filename().string()) < Lower(b.filename().string());
    });

    std::vector<std::string> names;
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
    if (pictures.size() > 0xFFFF - 1009 || pictures.size() > 0xFFFF - 111) {
        throw Failure{"too many pictures"};
    }

    WorkDirectory work(options.keep);
    std::string script = "// Made by make_addon.\nLANGUAGE 0x09, 0x01\n\nSTRINGTABLE\nBEGIN\n";
    script += "    1112 " + RcLiteral(options.count.value_or(std::to_string(pictures.size()))) + "\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (Utf8ToUtf16(names[i]).size() > std::size_t(NameLimit)) {
            std::fprintf(stderr, "make_addon: warning: the name \"%s\" is longer than %d characters and will be cut\n",
                         names[i].c_str(), NameLimit);
        }
        // An empty string is not stored at all; the saver then shows an empty name, as intended.
        if (!names[i].empty()) {
            script += "    " + std::to_string(1009 + i) + " " + RcLiteral(names[i]) + "\n";
        }
    }
    script += "END\n\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const IndexedPicture picture = ReadPicture(pictures[i]);
        if (picture.width != SheetWidth || picture.height != SheetHeight) {
            std::fprintf(stderr,
                         "make_addon: warning: %s is %d x %d; the saver expects %d x %d (4 x 3 frames of 160 x 120)\n",
                         pictures[i].filename().c_str(), picture.width, picture.height, SheetWidth, SheetHeight);
        }
        const std::string file = "picture" + std::to_string(i + 1) + ".bmp";
        WriteBmp(work.path() / file, picture);
        script += std::to_string(111 + i) + " BITMAP \"" + file + "\"\n";
    }
    {
        std::ofstream rc(work.path() / "addon.rc", std::ios::binary);
        rc << script;
        if (!rc) {
            throw Failure{"cannot write the resource script"};
        }
    }
#ifndef MAKE_ADDON_LLVM_RC
#define MAKE_ADDON_LLVM_RC ""
#endif
#ifndef MAKE_ADDON_LLD_LINK
#define MAKE_ADDON_LLD_LINK ""
#endif
    const fs::path rc = FindTool("GLIMMERKINS_LLVM_RC", MAKE_ADDON_LLVM_RC, {"llvm-rc", "llvm-rc-14", "llvm-rc-15"});
    const fs::path link =
        FindTool("GLIMMERKINS_LLD_LINK", MAKE_ADDON_LLD_LINK, {"lld-link", "lld-link-14", "lld-link-15"});
    Run(work.path(), {rc.string(), "/nologo", "/fo", "addon.res", "addon.rc"});
    Run(work.path(), {link.string(), "/nologo", "/dll", "/noentry", "/machine:x64", "/out:addon.dll",
                      "/implib:addon.lib", "addon.res"});
    // Put the library in place in one step, so an earlier library there is never left half
    // overwritten: copy beside it, then rename over it.
    const fs::path output = fs::absolute(options.output);
    const fs::path staged = output.parent_path() / ("." + output.filename().string() + ".new");
    fs::copy_file(work.path() / "addon.dll", staged, fs::copy_options::overwrite_existing);
    fs::rename(staged, output);
    std::printf("wrote %s with %zu pictures\n", output.c_str(), pictures.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> arguments(argv + 1, argv + argc);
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
    try {
        return Build(options);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "make_addon: %s\n", failure.message.c_str());
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "make_addon: %s\n", exception.what());
    }
    return 1;
}
