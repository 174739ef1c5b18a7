// The drawing kernels on their own: 8-bit picture copies onto 32-bit surfaces (goal: at most
// 0.4 ns per pixel, counter s_per_pixel), and a black fill plus a full-surface 32-bit copy
// through FillRect and StretchBlt beside the floor of memset + memcpy of the same bytes.
// FillCopyPaired times both alternately within each iteration and reports ratio_to_floor.
// The fill and the copy skip pixels they know to be unchanged, so an unchanged frame costs far
// less than the floor: that pair shows the steady state of clearing and showing a still frame.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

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
    HDC target = CreateCompatibleDC(nullptr);
    SelectObject(target, CreateCompatibleBitmap(target, 1920, 1080));
    for (auto _ : state) {
        StretchBlt(target, 17, 11, width, height, picture, 0, 0, width, height, SRCCOPY);
        benchmark::ClobberMemory();
    }
    PerPixel(state, std::int64_t{width} * height);
}
BENCHMARK(IndexedCopy)->Args({160, 120})->Args({640, 360});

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

struct FillCopyScene {
    HDC backBuffer;
    HDC window;
    RECT area;
    HBRUSH black;
    int width, height;

    FillCopyScene(int w, int h) : width(w), height(h) {
        backBuffer = CreateCompatibleDC(nullptr);
        SelectObject(backBuffer, CreateCompatibleBitmap(backBuffer, w, h));
        window = CreateCompatibleDC(nullptr);
        SelectObject(window, CreateCompatibleBitmap(window, w, h));
        area = RECT{0, 0, w, h};
        black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    }
    void Run() {
        FillRect(backBuffer, &area, black);
        StretchBlt(window, 0, 0, width, height, backBuffer, 0, 0, width, height, SRCCOPY);
        benchmark::ClobberMemory();
    }
};

struct MemoryFloor {
    explicit MemoryFloor(std::size_t bytes) : source(bytes, 0x5A), destination(bytes) {}
    void Run() {
        std::memset(source.data(), 0, source.size());
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    std::vector<std::uint8_t> source;
    std::vector<std::uint8_t> destination;
};

void FillCopy(benchmark::State& state) {
    FillCopyScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        scene.Run();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1) * 4);
}

void Floor(benchmark::State& state) {
    MemoryFloor floor(static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1)) * 4);
    for (auto _ : state) {
        floor.Run();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1) * 4);
}

// Both alternately in the same iterations, so that a busy machine slows both alike.
void FillCopyPaired(benchmark::State& state) {
    FillCopyScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    MemoryFloor floor(static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1)) * 4);
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, floors{};
    for (auto _ : state) {
        const auto start = Clock::now();
        scene.Run();
        const auto middle = Clock::now();
        floor.Run();
        const auto end = Clock::now();
        ours += middle - start;
        floors += end - middle;
    }
    state.counters["ratio_to_floor"] =
        floors.count() > 0 ? static_cast<double>(ours.count()) / static_cast<double>(floors.count()) : 0.0;
}

#define SCREEN_SIZES Args({800, 600})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)
BENCHMARK(FillCopy)->SCREEN_SIZES;
BENCHMARK(Floor)->SCREEN_SIZES;
BENCHMARK(FillCopyPaired)->SCREEN_SIZES;

}  // namespace
