// A large back buffer cleared to black gives the memory of pages that hold only black back,
// and its pixels read black again afterwards; pages drawn on lately stay.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/linux/drawing/blit.h"
#include "platform/linux/drawing/surface.h"

namespace {

using standin::Surface;

constexpr int Width = 4096;  // 4096 x 1100 x 4 bytes: 18 MB, a back buffer of a large screen
constexpr int Height = 1100;

// Whether each whole page inside the pixels rows [top, bottom) lie in is in memory.
std::vector<bool> ResidentPages(const Surface& surface, int top, int bottom) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(surface.xrgb.data() + static_cast<std::size_t>(top) * Width);
    const auto end = reinterpret_cast<std::uintptr_t>(surface.xrgb.data() + static_cast<std::size_t>(bottom) * Width);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    std::vector<unsigned char> flags((last - first) / page);
    EXPECT_EQ(mincore(reinterpret_cast<void*>(first), last - first, flags.data()), 0);
    std::vector<bool> resident;
    for (unsigned char flag : flags) {
        resident.push_back((flag & 1) != 0);
    }
    return resident;
}

std::size_t Count(const std::vector<bool>& resident) {
    return static_cast<std::size_t>(std::count(resident.begin(), resident.end(), true));
}

// Pixels drawn all over between two clears will be drawn all over again: giving their pages
// back would cost a fault per row of every next picture.
TEST(SurfaceMemory, AClearOfPixelsDrawnAllOverKeepsTheirPages) {
    Surface buffer = Surface::MakeXrgb(Width, Height);
    standin::FillSurface(buffer, RECT{0, 0, Width, Height}, 0x336699);
    standin::FillSurface(buffer, RECT{0, 0, Width, Height}, 0);
    const std::vector<bool> resident = ResidentPages(buffer, 0, Height);
    EXPECT_EQ(Count(resident), resident.size());
}

// A picture moving down the buffer a few rows a tick, cleared after each: the pages it left
// long ago go back, the ones it was drawn on lately stay, and every pixel is what it should be.
TEST(SurfaceMemory, APictureMovingOverABackBufferLeavesNoTrailInMemory) {
    Surface buffer = Surface::MakeXrgb(Width, Height);
    Surface picture = Surface::MakeXrgb(160, 120);
    std::fill(picture.xrgb.begin(), picture.xrgb.end(), 0x00FF00u);
    int y = 0;
    for (int tick = 0; y + 120 <= Height; ++tick, y += 4) {
        standin::CopySurface(buffer, 1000, y, 160, 120, picture, 0, 0, 160, 120);
        ASSERT_EQ(buffer.PixelXrgb(1000, y), 0x00FF00u) << "tick " << tick;
        ASSERT_EQ(buffer.PixelXrgb(1000, y + 119), 0x00FF00u) << "tick " << tick;
        ASSERT_EQ(buffer.PixelXrgb(1000, y + 120), 0u) << "tick " << tick;
        ASSERT_EQ(buffer.PixelXrgb(1000, y - 1), 0u) << "tick " << tick;
        standin::FillSurface(buffer, RECT{0, 0, Width, Height}, 0);
    }
    // The trail crossed every row; the pages it left long ago are gone, its last place stays.
    EXPECT_EQ(Count(ResidentPages(buffer, 0, 400)), 0u);
    EXPECT_GT(Count(ResidentPages(buffer, y - 4, y + 116)), 0u) << "the last place was given back too";
    EXPECT_TRUE(std::all_of(buffer.xrgb.begin(), buffer.xrgb.end(), [](std::uint32_t pixel) { return pixel == 0; }));
}

// A still 8-bit picture drawn every tick on a buffer that puts off clearing it: its pixels lie
// in memory across every clear, so its pages must stay when the others go back.
TEST(SurfaceMemory, APictureWhoseClearIsPutOffKeepsItsPages) {
    Surface buffer = Surface::MakeXrgb(Width, Height);
    buffer.mayPutOffWork = true;
    std::array<std::uint32_t, 256> palette{};
    palette[1] = 0x00C0FFEE;
    Surface banner = Surface::MakeIndexed(330, 82, palette);
    std::fill(banner.indices.begin(), banner.indices.end(), std::uint8_t{1});
    palette[2] = 0x0000FF00;
    Surface picture = Surface::MakeIndexed(160, 120, palette);  // 8-bit, so its draws are put off too
    std::fill(picture.indices.begin(), picture.indices.end(), std::uint8_t{2});
    for (int y = 0; y + 120 <= Height; y += 4) {
        standin::CopySurface(buffer, 2000, 500, 330, 82, banner, 0, 0, 330, 82);
        standin::CopySurface(buffer, 100, y, 160, 120, picture, 0, 0, 160, 120);
        // Reading does the draws put off: both pictures then lie in memory when the clear comes.
        for (const auto& [x, row] : {std::pair{2000, 500}, std::pair{2329, 581}, std::pair{2160, 540}}) {
            ASSERT_EQ(buffer.PixelXrgb(x, row), 0x00C0FFEEu) << "picture at row " << y;
        }
        ASSERT_EQ(buffer.PixelXrgb(100, y), 0x0000FF00u) << "picture at row " << y;
        standin::FillSurface(buffer, RECT{0, 0, Width, Height}, 0);
    }
    EXPECT_EQ(Count(ResidentPages(buffer, 0, 400)), 0u) << "the other pages go back as before";
}

}  // namespace
