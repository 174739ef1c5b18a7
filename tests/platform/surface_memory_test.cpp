// Large surfaces give the memory of pages that hold only black back: a back buffer cleared to
// black, and a window it is copied to, whose pixels outside what was drawn are black. Their
// pixels read black again afterwards; pages that hold anything else stay.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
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

TEST(SurfaceMemory, AWholeBlackFillGivesEveryPageBackAndReadsBlack) {
    Surface buffer = Surface::MakeXrgb(Width, Height);
    standin::FillSurface(buffer, RECT{0, 0, Width, Height}, 0x336699);
    ASSERT_EQ(Count(ResidentPages(buffer, 0, Height)), ResidentPages(buffer, 0, Height).size());

    standin::FillSurface(buffer, RECT{0, 0, Width, Height}, 0);
    EXPECT_EQ(Count(ResidentPages(buffer, 0, Height)), 0u);
    EXPECT_TRUE(std::all_of(buffer.xrgb.begin(), buffer.xrgb.end(), [](std::uint32_t pixel) { return pixel == 0; }));
}

// A picture moving down the buffer a few rows a tick, cleared after each: the pages it left
// far behind go back, the ones it was last drawn on stay, and every pixel is what it should be.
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
    // The trail crossed every row; what stays in memory is little more than the last place.
    const std::vector<bool> resident = ResidentPages(buffer, 0, Height);
    EXPECT_LT(Count(resident), 3u * 120u) << "of " << resident.size() << " pages";
    EXPECT_GT(Count(ResidentPages(buffer, y - 4, y + 116)), 0u) << "the last place was given back too";
    EXPECT_TRUE(std::all_of(buffer.xrgb.begin(), buffer.xrgb.end(), [](std::uint32_t pixel) { return pixel == 0; }));
}

// A store standing in for memory shared with a display: giving back zeroes the pages, as
// punching them out of a shared segment does.
class ZeroingStore : public standin::PixelStore {
public:
    std::uint32_t* Allocate(std::size_t count) override {
        size_ = count * sizeof(std::uint32_t);
        pixels_ = static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t)));
        return pixels_;
    }
    bool Release(std::uint32_t* pixels) override {
        std::free(pixels);
        return true;
    }
    bool GiveBack(std::uint32_t* pixels, std::size_t offset, std::size_t bytes) override {
        EXPECT_EQ(pixels, pixels_);
        EXPECT_LE(offset + bytes, size_);
        std::memset(reinterpret_cast<char*>(pixels) + offset, 0, bytes);
        givenBack += bytes;
        return true;
    }
    std::size_t givenBack = 0;

private:
    std::uint32_t* pixels_ = nullptr;
    std::size_t size_ = 0;
};

// A back buffer shown in a window every tick, a picture moving over it: the window's pages
// behind the picture go back, and the window always shows exactly what the buffer holds.
TEST(SurfaceMemory, AWindowShownFromABackBufferGivesBackOnlyBlackPages) {
    auto store = std::make_shared<ZeroingStore>();
    Surface window = Surface::MakeXrgb(Width, Height, store);
    window.KnownBlack();
    Surface buffer = Surface::MakeXrgb(Width, Height);
    buffer.KnownBlack();
    Surface picture = Surface::MakeXrgb(160, 120);
    for (std::size_t i = 0; i < picture.xrgb.size(); ++i) {
        picture.xrgb[i] = 0x010101u * static_cast<std::uint32_t>(1 + i % 200);
    }
    Surface banner = Surface::MakeXrgb(331, 82);
    std::fill(banner.xrgb.begin(), banner.xrgb.end(), 0xFFFFFFu);
    for (int tick = 0, y = 0; y + 120 <= Height; ++tick, y += 5) {
        standin::CopySurface(buffer, 1800, 500, 331, 82, banner, 0, 0, 331, 82);
        standin::CopySurface(buffer, 3 * y, y, 160, 120, picture, 0, 0, 160, 120);
        standin::CopySurface(window, 0, 0, Width, Height, buffer, 0, 0, Width, Height);
        for (int row : {y, y + 60, y + 119}) {
            ASSERT_EQ(std::memcmp(&window.xrgb[row * Width + 3 * y], &picture.xrgb[(row - y) * 160], 160 * 4), 0)
                << "tick " << tick << " row " << row;
        }
        ASSERT_EQ(window.PixelXrgb(1800, 500), 0xFFFFFFu) << "tick " << tick;
        ASSERT_EQ(window.PixelXrgb(2130, 581), 0xFFFFFFu) << "tick " << tick;
        standin::FillSurface(buffer, RECT{0, 0, Width, Height}, 0);
    }
    EXPECT_GT(store->givenBack, 0u);
    const std::size_t lit = static_cast<std::size_t>(
        std::count_if(window.xrgb.begin(), window.xrgb.end(), [](std::uint32_t pixel) { return pixel != 0; }));
    EXPECT_EQ(lit, 160u * 120u + 331u * 82u) << "only the last picture and the banner are left";
}

}  // namespace
