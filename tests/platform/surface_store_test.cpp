// A surface given a pixel store keeps its pixels there through a resize, gives them back when
// it goes, and its copies live on the heap; a store that cannot give room leaves it on the heap.
// A resize through an empty side (a window made 0 wide) keeps what overlaps and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/linux/drawing/surface.h"

namespace {

using standin::Surface;

class CountingStore : public standin::PixelStore {
public:
    explicit CountingStore(bool gives) : gives_(gives) {}
    std::uint32_t* Allocate(std::size_t count) override {
        if (!gives_) {
            return nullptr;
        }
        auto block = std::make_unique<std::uint32_t[]>(count == 0 ? 1 : count);  // zeroed
        std::uint32_t* pixels = block.get();
        blocks_.emplace(pixels, std::move(block));
        return pixels;
    }
    bool Release(std::uint32_t* pixels) override { return blocks_.erase(pixels) == 1; }
    bool Holds(const std::uint32_t* pixels) const { return blocks_.count(pixels) == 1; }
    std::size_t Count() const { return blocks_.size(); }

private:
    bool gives_;
    std::map<const std::uint32_t*, std::unique_ptr<std::uint32_t[]>> blocks_;
};

TEST(SurfaceStore, PixelsStayInTheStoreAndCopiesGoToTheHeap) {
    auto store = std::make_shared<CountingStore>(true);
    {
        auto surface = Surface::MakeXrgb(4, 3, store);
        ASSERT_TRUE(store->Holds(surface.xrgb.data()));
        EXPECT_EQ(std::vector<std::uint32_t>(surface.xrgb.begin(), surface.xrgb.end()),
                  std::vector<std::uint32_t>(12, 0));
        surface.xrgb[5] = 0x123456;  // (1, 1)

        surface.Resize(6, 2);
        ASSERT_TRUE(store->Holds(surface.xrgb.data()));
        EXPECT_EQ(store->Count(), 1u);  // the old block went back
        EXPECT_EQ(surface.PixelXrgb(1, 1), 0x123456u);
        EXPECT_EQ(surface.PixelXrgb(5, 1), 0u);

        Surface copy = surface;
        EXPECT_FALSE(store->Holds(copy.xrgb.data()));
        EXPECT_EQ(copy.PixelXrgb(1, 1), 0x123456u);

        surface = Surface::MakeXrgb(2, 2);  // moved in from the heap: the store's block goes back
        EXPECT_EQ(store->Count(), 0u);
        surface = Surface::MakeXrgb(2, 2, store);
        EXPECT_EQ(store->Count(), 1u);
    }
    EXPECT_EQ(store->Count(), 0u);
}

TEST(SurfaceStore, AStoreWithoutRoomLeavesThePixelsOnTheHeap) {
    auto store = std::make_shared<CountingStore>(false);
    auto surface = Surface::MakeXrgb(3, 3, store);
    ASSERT_TRUE(surface.HoldsPixels());
    surface.xrgb[8] = 7;
    surface.Resize(4, 4);
    EXPECT_EQ(surface.PixelXrgb(2, 2), 7u);
    EXPECT_EQ(store->Count(), 0u);
}

TEST(SurfaceStore, ResizesThroughEmptySides) {
    struct Step {
        int width, height;
        std::uint32_t kept;  // the pixel at (0, 0) afterwards, when there is one
    };
    const Step steps[] = {{5, 3, 9}, {0, 3, 0}, {4, 3, 0}, {4, 0, 0}, {0, 0, 0}, {2, 2, 0}};
    for (bool inStore : {false, true}) {
        auto store = std::make_shared<CountingStore>(inStore);
        auto surface = Surface::MakeXrgb(4, 3, store);
        surface.xrgb[0] = 9;
        for (const Step& step : steps) {
            surface.Resize(step.width, step.height);
            ASSERT_TRUE(surface.HoldsPixels()) << step.width << "x" << step.height;
            EXPECT_EQ(surface.xrgb.size(), std::size_t(step.width) * std::size_t(step.height));
            if (step.width > 0 && step.height > 0) {
                EXPECT_EQ(surface.PixelXrgb(0, 0), step.kept);
            }
        }
    }
}

}  // namespace
