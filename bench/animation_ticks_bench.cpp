// One tick of each mode on a memory surface standing in for the window, at three screen
// sizes, beside the floor for the same area: clearing and copying W × H × 4 bytes once.
//
// Bitmap Bounce's tick is a banner copy, a frame copy, a full copy to the window and a full
// black fill, so it should cost little more than that floor. BounceTickPaired times the two
// alternately in the same iterations and reports their ratio, which holds up better on a
// busy machine than two separate runs. Random Blit's and Bitmap Trails' ticks are 8-bit
// picture copies; their counter s_per_pixel is the time per pixel copied.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "animation/bitmap_bounce.h"
#include "animation/bitmap_trails.h"
#include "animation/drawing_surfaces.h"
#include "animation/random_blit.h"
#include "animation/saver_random.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "settings/settings_store.h"

namespace {

// An 8-bit picture of noise, so that no colour pattern makes the lookups cheaper than real
// artwork would.
PictureSurface NoisePicture(int width, int height) {
    std::array<std::uint32_t, 256> palette{};
    std::mt19937 random(20240601);
    for (auto& colour : palette) {
        colour = random() & 0xFFFFFFu;
    }
    standin::Surface picture = standin::Surface::MakeIndexed(width, height, palette);
    for (auto& index : picture.indices) {
        index = static_cast<std::uint8_t>(random());
    }
    PictureSurface result;
    result.width = width;
    result.height = height;
    result.picture = standin::CreateIndexedBitmap(std::move(picture));
    result.surface = CreateCompatibleDC(nullptr);
    SelectObject(result.surface, result.picture);
    return result;
}

void Release(HDC surface, HGDIOBJ picture) {
    DeleteDC(surface);
    DeleteObject(picture);
}

// Fresh mode state, a noise sheet of the built-in sheet's size, a banner, and a black window
// surface of the benchmark's size; all of it, the back buffer included, is given back at the
// end of the run, so that repetitions do not pile up screens of memory.
class Scene {
public:
    explicit Scene(const benchmark::State& state) {
        const LONG width = static_cast<LONG>(state.range(0));
        const LONG height = static_cast<LONG>(state.range(1));
        RandomBlitState = RandomBlitStateRecord{};
        TrailsState = TrailsStateRecord{};
        BounceState = BounceStateRecord{};
        SaverRandom = SaverRandomRecord{};
        SaverSettings.redrawSpeed = 5;
        FrameSheetSurface = NoisePicture(640, 360);
        banner = NoisePicture(331, 82);
        window_ = CreateCompatibleDC(nullptr);
        windowPicture_ = CreateCompatibleBitmap(window_, width, height);
        SelectObject(window_, windowPicture_);
        WindowSurface = window_;
        ClientArea = {0, 0, width, height};
    }
    ~Scene() {
        Release(window_, windowPicture_);
        Release(FrameSheetSurface.surface, FrameSheetSurface.picture);
        Release(banner.surface, banner.picture);
        if (BounceState.BackBuffer != nullptr) {
            Release(BounceState.BackBuffer, BounceState.backBufferPicture);
        }
        BounceState = BounceStateRecord{};
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The first Bitmap Bounce tick of a process makes the back buffer; the saver pays that
    // once, so it stays out of the per-tick figure.
    void MakeBackBuffer() { BitmapBounceTick(banner); }

    PictureSurface banner;

private:
    HDC window_ = nullptr;
    HBITMAP windowPicture_ = nullptr;
};

// Copy, then clear the source: the order of the tick (copy the back buffer to the window,
// then clear it), so that when the two alternate each reads a buffer it cleared itself one
// round earlier and neither keeps a cache advantage the other loses. Run alone the order
// makes no difference.
struct Floor {
    explicit Floor(std::size_t bytes) : source(bytes, 0x5A), destination(bytes) {}
    void Run() {
        std::memcpy(destination.data(), source.data(), source.size());
        std::memset(source.data(), 0, source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    std::vector<std::uint8_t> source;
    std::vector<std::uint8_t> destination;
};

std::size_t AreaBytes(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1)) * 4;
}

void MemsetMemcpyFloor(benchmark::State& state) {
    Floor floor(AreaBytes(state));
    for (auto _ : state) {
        floor.Run();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * AreaBytes(state)));
}

void BounceTick(benchmark::State& state) {
    Scene scene(state);
    scene.MakeBackBuffer();
    for (auto _ : state) {
        BitmapBounceTick(scene.banner);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * AreaBytes(state)));
}

// Thread CPU time, so that time slices lost to other programs on a busy machine do not
// count against either side of the pair.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The tick and the floor timed alternately; the ratio of their totals is the figure to meet.
// Which of the two goes first swaps every iteration: at large sizes one side's writes are
// still draining to memory when the other starts, and a fixed order would bill that to one
// side only.
void BounceTickPaired(benchmark::State& state) {
    Scene scene(state);
    scene.MakeBackBuffer();
    Floor floor(AreaBytes(state));
    double tickTime = 0, floorTime = 0;
    bool tickFirst = true;
    auto timeTick = [&] {
        const double start = ThreadSeconds();
        BitmapBounceTick(scene.banner);
        tickTime += ThreadSeconds() - start;
    };
    auto timeFloor = [&] {
        const double start = ThreadSeconds();
        floor.Run();
        floorTime += ThreadSeconds() - start;
    };
    for (auto _ : state) {
        if (tickFirst) {
            timeTick();
            timeFloor();
        } else {
            timeFloor();
            timeTick();
        }
        tickFirst = !tickFirst;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["tick_ms"] = tickTime * 1e3 / iterations;
    state.counters["floor_ms"] = floorTime * 1e3 / iterations;
    state.counters["ratio"] = tickTime / std::max(floorTime, 1e-12);
}

void RandomBlitFrame(benchmark::State& state) {
    Scene scene(state);
    for (auto _ : state) {
        RandomBlitState.bannerPending = 0;  // frame ticks only: the 8-bit copy is what is measured
        RandomBlitTick(scene.banner);
    }
    // Every frame lies wholly inside areas larger than a frame.
    state.counters["s_per_pixel"] =
        benchmark::Counter(160.0 * 120.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The part of a w × h copy at (x, y) that lands inside the window.
double VisiblePixels(LONG x, LONG y, LONG w, LONG h) {
    const double visibleWidth = std::max<LONG>(0, std::min(x + w, ClientArea.right) - std::max<LONG>(x, 0));
    const double visibleHeight = std::max<LONG>(0, std::min(y + h, ClientArea.bottom) - std::max<LONG>(y, 0));
    return visibleWidth * visibleHeight;
}

void TrailsTick(benchmark::State& state) {
    Scene scene(state);
    double copied = 0;
    for (auto _ : state) {
        BitmapTrailsTick();
        copied += VisiblePixels(TrailsState.positionX, TrailsState.positionY, 640, 360);
    }
    state.counters["s_per_pixel"] =
        benchmark::Counter(copied, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ScreenSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({800, 600})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(MemsetMemcpyFloor)->Apply(ScreenSizes);
BENCHMARK(BounceTick)->Apply(ScreenSizes);
BENCHMARK(BounceTickPaired)->Apply(ScreenSizes);
BENCHMARK(RandomBlitFrame)->Apply(ScreenSizes);
BENCHMARK(TrailsTick)->Apply(ScreenSizes);

}  // namespace
