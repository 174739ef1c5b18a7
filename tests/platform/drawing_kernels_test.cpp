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

// 200 seeds per random test; the trace message shows how to rerun one.
std::vector<std::uint32_t> Seeds() {
    return ReplayableSeeds("GLIMMERKINS_KERNEL_SEED", 200);
}

// Lengths around the eight-wide unrolled body, a cache line of pixels and their tails.
const int Lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 160, 641};
// Used only by the fill test, where 0, 1 and 3 shift the row off its buffer's start.
const int Offsets[] = {0, 1, 3};

// Guard words on both sides of the destination catch writes past the row.
constexpr std::uint32_t Guard = 0xDEADBEEF;
constexpr int Pad = 8;

// The reserved byte is masked so palettes hold only colour.
std::array<std::uint32_t, 256> RandomPalette(std::mt19937& random) {
    std::array<std::uint32_t, 256> palette{};
    for (auto& colour : palette) {
        colour = random() & 0x00FFFFFFu;
    }
    return palette;
}

// Reads a row laid out as Pad + offset guard words, then count pixels, then the rest of the vector
// as guards.
void ExpectGuardsIntact(const std::vector<std::uint32_t>& row, int offset, int count) {
    for (int i = 0; i < Pad + offset; ++i) {
        ASSERT_EQ(row[i], Guard) << "write before the row at " << i;
    }
    for (std::size_t i = Pad + offset + count; i < row.size(); ++i) {
        ASSERT_EQ(row[i], Guard) << "write past the row at " << i;
    }
}

// Both fast 8-bit kernels; the streaming one splits each row at cache-line boundaries.
using IndexedKernel = void (*)(std::uint32_t*, const std::uint8_t*, int, const std::uint32_t*);
const struct {
    const char* name;
    IndexedKernel copy;
} IndexedKernels[] = {{"cached", CopyIndexedRow}, {"streaming", CopyIndexedRowStreaming}};

// A destination row starting `offset` pixels past a cache-line boundary. Seen() is the row
// with Pad + offset guard words before it and Pad after, as ExpectGuardsIntact reads them.
class LineAlignedRow {
public:
    // The 16 extra words, one 64-byte line, leave room to slide the start forward to the next
    // 64-byte boundary. If storage_.data() + Pad sits 40 bytes into a line, 24 bytes (6 words)
    // take it to the boundary, so start_ = 8 + 6 + offset.
    LineAlignedRow(int offset, int count)
        : storage_(count + offset + 2 * Pad + 16, Guard), offset_(offset), count_(count) {
        const auto address = reinterpret_cast<std::uintptr_t>(storage_.data() + Pad);
        start_ = Pad + static_cast<int>((64 - address % 64) % 64 / sizeof(std::uint32_t)) + offset;
    }
    std::uint32_t* row() { return storage_.data() + start_; }
    std::vector<std::uint32_t> Seen() const {
        // The window starts Pad words before the row's offset start and ends Pad words after it,
        // matching what ExpectGuardsIntact expects.
        return {storage_.begin() + (start_ - offset_ - Pad), storage_.begin() + (start_ + count_ + Pad)};
    }

private:
    std::vector<std::uint32_t> storage_;
    int offset_;
    int count_;
    int start_ = 0;
};

TEST(PixelKernels, IndexedCopyMatchesReferenceOnEveryLengthAndAlignment) {
    std::mt19937 random(7);
    const auto palette = RandomPalette(random);
    for (const auto& kernel : IndexedKernels) {
        for (int length : Lengths) {
            // 16 words of 4 bytes fill one 64-byte line, so offsets 0 to 15 start the row at every
            // word in a line.
            for (int offset = 0; offset < 16; ++offset) {  // every pixel place within a cache line
                SCOPED_TRACE(testing::Message() << kernel.name << " length " << length << " offset " << offset);
                // The source is read from `offset` on as well, so the reads are off alignment too.
                std::vector<std::uint8_t> source(length + offset + Pad);
                for (auto& index : source) {
                    index = static_cast<std::uint8_t>(random());
                }
                LineAlignedRow fast(offset, length);
                LineAlignedRow slow(offset, length);
                kernel.copy(fast.row(), source.data() + offset, length, palette.data());
                // EndStreaming follows each fast copy before its row is compared; the reference
                // copy needs none.
                EndStreaming();
                CopyIndexedRowReference(slow.row(), source.data() + offset, length, palette.data());
                // Comparing whole windows, guards included, catches stray writes even where the
                // two kernels would agree.
                EXPECT_EQ(fast.Seen(), slow.Seen());
                ExpectGuardsIntact(fast.Seen(), offset, length);
            }
        }
    }
}

// Lengths up to 1999 reach far past the fixed list, and one reference row serves both kernels.
TEST(PixelKernels, IndexedCopyMatchesReferenceOnRandomRows) {
    for (std::uint32_t seed : Seeds()) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with GLIMMERKINS_KERNEL_SEED=" << seed << ")");
        std::mt19937 random(seed);
        const auto palette = RandomPalette(random);
        const int length = static_cast<int>(random() % 2000);
        const int offset = static_cast<int>(random() % 16);
        std::vector<std::uint8_t> source(length + offset);
        for (auto& index : source) {
            index = static_cast<std::uint8_t>(random());
        }
        LineAlignedRow slow(offset, length);
        CopyIndexedRowReference(slow.row(), source.data() + offset, length, palette.data());
        for (const auto& kernel : IndexedKernels) {
            LineAlignedRow fast(offset, length);
            kernel.copy(fast.row(), source.data() + offset, length, palette.data());
            EndStreaming();
            ASSERT_EQ(fast.Seen(), slow.Seen()) << kernel.name;
        }
    }
}

// Both buffers start equal and take the same copy, so overlap must turn out exactly as it does in
// the reference.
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
        // An empty row gets no changes, since `random() % count` would divide by zero.
        const int changes = count == 0 ? 0 : static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            const int at = random() % 3 == 0 ? (random() % 2 == 0 ? 0 : count - 1) : static_cast<int>(random() % count);
            // The same spot can be flipped twice and restored, so a row with changes may still
            // report an empty span; only agreement with the reference is checked.
            fast[at] ^= 1u << (random() % 32);
        }
        std::vector<std::uint32_t> slow = fast;
        const ChangedSpan fastSpan = CopyChangedXrgbRow(fast.data(), source.data(), count);
        const ChangedSpan slowSpan = CopyChangedXrgbRowReference(slow.data(), source.data(), count);
        // Both versions must also leave the destination equal to the source.
        ASSERT_EQ(fast, source);
        ASSERT_EQ(slow, source);
        ASSERT_EQ(fastSpan.Empty(), slowSpan.Empty()) << "count " << count;
        // first and last are compared only when a change was found.
        if (!slowSpan.Empty()) {
            ASSERT_EQ(fastSpan.first, slowSpan.first) << "count " << count;
            ASSERT_EQ(fastSpan.last, slowSpan.last) << "count " << count;
        }
    }
}

// Black is listed apart from the other colours, and the guards check each fill for writes outside
// the row.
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
