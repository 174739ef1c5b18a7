// Whole runs pinned to stored checksums: the real program, full screen on the headless display,
// each mode at a few sizes and speeds for a fixed number of ticks, with the screen's pixels
// (not the PNG bytes) after each quarter of the run folded into one checksum. Any change along
// the drawing path, from the timer interval to the last pixel kernel, shows here.
//
// When a change of pixels is intended, run
//     build/tests/end_to_end_tests --gtest_filter='PinnedRuns.*'
// It prints the whole table with the checksums seen; check the new pictures (tools/record-saver
// shows them), then paste the table over `Pins` below. Nothing rewrites the table by itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/drawing/png_file.h"

namespace {

namespace fs = std::filesystem;

struct Pin {
    int mode;
    int speed;
    int width;
    int height;
    int ticks;
    std::uint64_t checksum;
};

// clang-format off
constexpr Pin Pins[] = {
    // mode speed width height ticks checksum
    {1,  1,  800,  600,   40, 0xb728bd123f1fd076},
    {1,  5,  320,  240,   60, 0x2fa6f914ee1ba847},
    {1, 10, 1920, 1080,  120, 0xe8eea945ad956e53},
    {2,  1,  800,  600,  100, 0xf45680ada95f7881},
    {2,  6,  333,  250,  300, 0x59da4cbecc2a893d},
    {2, 10, 1280,  720,  400, 0x56f8733819e5fcf8},
    {3,  1,  800,  600, 1000, 0x4ec36a810738091d},
    {3,  5,  250,  201,  800, 0xaead615e1a3ed6dd},
    {3, 10, 1920, 1080, 1500, 0x684cfc5d9c1c448d},
    {3,  5,  199,  150,   50, 0x7a1660281a53135d},
    {1, 10, 3840, 2160,  200, 0x58ffca2d66dde016},
    {3, 10, 3840, 2160, 1500, 0x1fd57fb4e1486312},
};
// clang-format on

// The timer interval the saver asks for, bounded below as the platform bounds it. Written out
// here rather than taken from the program, so that a change of interval shows as well.
int IntervalOf(int mode, int speed) {
    const int asked = mode == 1 ? 2200 - 200 * speed : mode == 2 ? 220 - 20 * speed : 11 - speed;
    return asked < 10 ? 10 : asked;
}

// FNV-1a over the size and the XRGB pixels of one shot, carried on from `hash`.
std::uint64_t Fold(std::uint64_t hash, const standin::Surface& shot) {
    auto add = [&](std::uint32_t word) {
        for (int byte = 0; byte < 4; ++byte) {
            hash = (hash ^ ((word >> (8 * byte)) & 0xFF)) * 0x100000001B3ull;
        }
    };
    add(std::uint32_t(shot.width));
    add(std::uint32_t(shot.height));
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            add(shot.PixelXrgb(x, y));
        }
    }
    return hash;
}

constexpr int ShotsPerRun = 4;

// Runs one pin's case and returns its checksum, or 0 with a failure recorded.
std::uint64_t RunChecksum(const Pin& pin, const fs::path& folder) {
    fs::create_directories(folder / "home");
    std::ofstream(folder / "home" / "vezodov.ini", std::ios::binary)
        << "[Glimmerkins ScreenSaver]\r\nRedraw Speed=" << pin.speed
        << "\r\nSelected Bitmap=1\r\nSelected Mode=" << pin.mode << "\r\n";
    const int interval = IntervalOf(pin.mode, pin.speed);
    std::ofstream script(folder / "script.txt");
    int ticksSoFar = 0;
    for (int shot = 1; shot <= ShotsPerRun; ++shot) {
        const int ticks = pin.ticks * shot / ShotsPerRun;
        script << "wait " << (ticks - ticksSoFar) * interval << "\nshot " << (folder / std::to_string(shot)).string()
               << ".png\n";
        ticksSoFar = ticks;
    }
    script << "key 32\n";
    script.close();
    const std::string command = "env GLIMMERKINS_DISPLAY=headless:" + std::to_string(pin.width) + "x" +
                                std::to_string(pin.height) + " GLIMMERKINS_HOME='" + (folder / "home").string() +
                                "' GLIMMERKINS_SCRIPT='" + (folder / "script.txt").string() +
                                "' " GLIMMERKINS_EXECUTABLE " /s 2>'" + (folder / "stderr.txt").string() + "'";
    const int raw = std::system(command.c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
        std::stringstream errors;
        errors << std::ifstream(folder / "stderr.txt").rdbuf();
        ADD_FAILURE() << "the run ended with " << raw << ": " << errors.str();
        return 0;
    }
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (int shot = 1; shot <= ShotsPerRun; ++shot) {
        standin::Surface surface;
        std::string error;
        if (!standin::ReadPng((folder / (std::to_string(shot) + ".png")).string(), surface, error)) {
            ADD_FAILURE() << "shot " << shot << ": " << error;
            return 0;
        }
        hash = Fold(hash, surface);
    }
    return hash;
}

TEST(PinnedRuns, EveryModeDrawsThePinnedPixels) {
    const fs::path folder = fs::temp_directory_path() / ("glimmerkins-pins-" + std::to_string(getpid()));
    std::string table;
    int changed = 0;
    for (const Pin& pin : Pins) {
        SCOPED_TRACE(testing::Message() << "mode " << pin.mode << " speed " << pin.speed << " at " << pin.width << "x"
                                        << pin.height << " for " << pin.ticks << " ticks");
        const fs::path run = folder / std::to_string(&pin - Pins);
        const std::uint64_t seen = RunChecksum(pin, run);
        if (seen != pin.checksum) {
            ++changed;
        }
        char row[120];
        std::snprintf(row, sizeof row, "    {%d, %2d, %4d, %4d, %4d, 0x%016" PRIx64 "},%s\n", pin.mode, pin.speed,
                      pin.width, pin.height, pin.ticks, seen, seen != pin.checksum ? "  // changed" : "");
        table += row;
        EXPECT_EQ(seen, pin.checksum);
    }
    if (changed > 0) {
        std::printf("%d of %zu pinned runs drew other pixels. If that is intended, the new table is:\n%s", changed,
                    std::size(Pins), table.c_str());
    } else {
        fs::remove_all(folder);
    }
}

}  // namespace
