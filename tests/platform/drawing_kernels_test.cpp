// The fast row kernels against their per-pixel reference twins. Random cases print their
// seed; rerun one with GLIMMERKINS_KERNEL_SEED=<seed>.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/linux/drawing/pixel_kernels.h"
#include "replayable_seeds.h"

namespace {

using namespace standin::kernels;

std::vector<std::uint32_t> Seeds() {
    return ReplayableSeeds("GLIMMERKINS_KERNEL_SEED", 200);
}

// Lengths around the eight-wide unrolled body and its tail, offsets that misalign both ends.
const int Lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 63, 160, 641};
const int Offsets[] = {0, 1, 3};

// Guard words on both sides of the destination catch writes past the row.
constexpr std::uint32_t Guard = 0xDEADBEEF;
constexpr int Pad = 8;

std::array<std::uint32_t, 256> RandomPalette(std::mt19937& random) {
    std::array<std::uint32_t, 256> palette{};
    for (auto& colour : palette) {
        colour = random() & 0x00FFFFFFu;
    }
    return palette;
}

void ExpectGuardsIntact(const std::vector<std::uint32_t>& row, int offset, int count) {
    for (int i = 0; i < Pad + offset; ++i) {
        ASSERT_EQ(row[i], Guard) << "write before the row at " << i;
    }
    for (std::size_t i = Pad + offset + count; i < row.size(); ++i) {
        ASSERT_EQ(row[i], Guard) << "write past the row at " << i;
    }
}

TEST(PixelKernels, IndexedCopyMatchesReferenceOnEveryLengthAndAlignment) {
    std::mt19937 random(7);
    const auto palette = RandomPalette(random);
    for (int length : Lengths) {
        for (int offset : Offsets) {
            SCOPED_TRACE(testing::Message() << "length " << length << " offset " << offset);
            std::vector<std::uint8_t> source(length + offset + Pad);
            for (auto& index : source) {
                index = static_cast<std::uint8_t>(random());
            }
            std::vector<std::uint32_t> fast(length + 2 * Pad + offset, Guard);
            std::vector<std::uint32_t> slow = fast;
            CopyIndexedRow(fast.data() + Pad + offset, source.data() + offset, length, palette.data());
            CopyIndexedRowReference(slow.data() + Pad + offset, source.data() + offset, length, palette.data());
            EXPECT_EQ(fast, slow);
            ExpectGuardsIntact(fast, offset, length);
        }
    }
}

TEST(PixelKernels, IndexedCopyMatchesReferenceOnRandomRows) {
    for (std::uint32_t seed : Seeds()) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with GLIMMERKINS_KERNEL_SEED=" << seed << ")");
        std::mt19937 random(seed);
        const auto palette = RandomPalette(random);
        const int length = static_cast<int>(random() % 2000);
        const int offset = static_cast<int>(random() % 8);
        std::vector<std::uint8_t> source(length + offset);
        for (auto& index : source) {
            index = static_cast<std::uint8_t>(random());
        }
        std::vector<std::uint32_t> fast(length + 2 * Pad + offset, Guard);
        std::vector<std::uint32_t> slow = fast;
        CopyIndexedRow(fast.data() + Pad + offset, source.data() + offset, length, palette.data());
        CopyIndexedRowReference(slow.data() + Pad + offset, source.data() + offset, length, palette.data());
        ASSERT_EQ(fast, slow);
    }
}

TEST(PixelKernels, XrgbCopyMatchesReferenceIncludingOverlaps) {
    for (std::uint32_t seed : Seeds()) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with GLIMMERKINS_KERNEL_SEED=" << seed << ")");
        std::mt19937 random(seed);
        const int size = 64 + static_cast<int>(random() % 1000);
        std::vector<std::uint32_t> fast(size);
        for (auto& pixel : fast) {
            pixel = random();
        }
        std::vector<std::uint32_t> slow = fast;
        // Source and destination anywhere in one buffer: disjoint, overlapping either way, equal.
        const int count = static_cast<int>(random() % (size / 2));
        const int from = static_cast<int>(random() % (size - count + 1));
        const int to = static_cast<int>(random() % (size - count + 1));
        CopyXrgbRow(fast.data() + to, fast.data() + from, count);
        CopyXrgbRowReference(slow.data() + to, slow.data() + from, count);
        ASSERT_EQ(fast, slow) << "count " << count << " from " << from << " to " << to;
    }
}

TEST(PixelKernels, ChangedCopyMatchesReferenceAndFindsTheChangedSpan) {
    for (std::uint32_t seed : Seeds()) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with GLIMMERKINS_KERNEL_SEED=" << seed << ")");
        std::mt19937 random(seed);
        const int count = static_cast<int>(random() % 700);
        std::vector<std::uint32_t> source(count);
        for (auto& pixel : source) {
            pixel = random();
        }
        // The destination is the source with a few pixels changed: none, at either end, or
        // anywhere between.
        std::vector<std::uint32_t> fast = source;
        const int changes = count == 0 ? 0 : static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            const int at = random() % 3 == 0 ? (random() % 2 == 0 ? 0 : count - 1) : static_cast<int>(random() % count);
            fast[at] ^= 1u << (random() % 32);
        }
        std::vector<std::uint32_t> slow = fast;
        const ChangedSpan fastSpan = CopyChangedXrgbRow(fast.data(), source.data(), count);
        const ChangedSpan slowSpan = CopyChangedXrgbRowReference(slow.data(), source.data(), count);
        ASSERT_EQ(fast, source);
        ASSERT_EQ(slow, source);
        ASSERT_EQ(fastSpan.Empty(), slowSpan.Empty()) << "count " << count;
        if (!slowSpan.Empty()) {
            ASSERT_EQ(fastSpan.first, slowSpan.first) << "count " << count;
            ASSERT_EQ(fastSpan.last, slowSpan.last) << "count " << count;
        }
    }
}

TEST(PixelKernels, FillMatchesReferenceForBlackAndColours) {
    const std::uint32_t colours[] = {0x000000, 0xFFFFFF, 0x123456, 0x00FF00};
    for (std::uint32_t colour : colours) {
        for (int length : Lengths) {
            for (int offset : Offsets) {
                SCOPED_TRACE(testing::Message() << std::hex << "colour " << colour << std::dec << " length " << length
                                                << " offset " << offset);
                std::vector<std::uint32_t> fast(length + 2 * Pad + offset, Guard);
                std::vector<std::uint32_t> slow = fast;
                FillRow(fast.data() + Pad + offset, length, colour);
                FillRowReference(slow.data() + Pad + offset, length, colour);
                EXPECT_EQ(fast, slow);
                ExpectGuardsIntact(fast, offset, length);
            }
        }
    }
}

}  // namespace
