// The drawing kernels on their own: 8-bit picture copies onto 32-bit surfaces of a 1920 and a
// 3840 pixel wide screen (counter s_per_pixel), and the row kernel beside its reference twin.
// Whole-surface fills and copies are timed where they do real work, inside the ticks of
// tick_bench.cpp.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/least_work.h"
#include "platform/linux/drawing/blit.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/drawing/pixel_kernels.h"
#include "platform/platform.h"

namespace {

using standin::Surface;

Surface NoiseIndexed(int width, int height) {
    std::mt19937 random(99);
    std::array<std::uint32_t, 256> palette{};
    for (auto& colour : palette) {
        colour = random() & 0x00FFFFFFu;
    }
    Surface picture = Surface::MakeIndexed(width, height, palette);
    for (auto& index : picture.indices) {
        index = static_cast<std::uint8_t>(random());
    }
    return picture;
}

void PerPixel(benchmark::State& state, std::int64_t pixels) {
    state.counters["s_per_pixel"] = benchmark::Counter(
        static_cast<double>(pixels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A whole 8-bit picture onto a 32-bit surface through StretchBlt, as the modes copy frames.
void IndexedCopy(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    HDC picture = CreateCompatibleDC(nullptr);
    SelectObject(picture, standin::CreateIndexedBitmap(NoiseIndexed(width, height)));
    // A window's surface, and a place that moves by a pixel each time: a compatible bitmap may
    // put a draw off until it is read, and a draw the area already holds costs nothing, so
    // either would leave the loop timing nothing.
    const bench::MemoryWindow window(static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
    HDC target = window.dc();
    int shift = 0;
    for (auto _ : state) {
        shift ^= 1;
        StretchBlt(target, 17 + shift, 11, width, height, picture, 0, 0, width, height, SRCCOPY);
        benchmark::ClobberMemory();
    }
    PerPixel(state, std::int64_t{width} * height);
}
BENCHMARK(IndexedCopy)->Args({160, 120, 1920, 1080})->Args({640, 360, 1920, 1080})->Args({160, 120, 3840, 2160});

// The row kernel and its reference twin alone, on one 640-pixel row.
template <void (*Kernel)(std::uint32_t*, const std::uint8_t*, int, const std::uint32_t*)>
void IndexedRow(benchmark::State& state) {
    const Surface picture = NoiseIndexed(640, 1);
    std::vector<std::uint32_t> row(640);
    for (auto _ : state) {
        Kernel(row.data(), picture.indices.data(), 640, picture.palette.data());
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    PerPixel(state, 640);
}
BENCHMARK(IndexedRow<standin::kernels::CopyIndexedRow>)->Name("IndexedRow/fast");
BENCHMARK(IndexedRow<standin::kernels::CopyIndexedRowReference>)->Name("IndexedRow/reference");

}  // namespace
