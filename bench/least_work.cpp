/*
 * Supplies the tick benchmarks with the tools they need for "least work": a Scene that runs one
 * mode's animation on a memory window, a pass that counts how many pixels each tick changes, and
 * per-pixel copy and convert prices timed on this machine. ChangesPerTick replays a Scene and
 * compares the screen before and after each tick. Calibrate times plain loops under the same warm
 * or cold cache conditions as the ticks. ReportLeastWork combines the counts and prices into
 * counters. A Scene resets and fills the animation's global records, and ModeBlock reads
 * FrameSheetSurface from them, so ModeBlock belongs after a Scene is built.
 */
#include "bench/least_work.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <tuple>
#include <utility>

#include "animation/animation_proc.h"
#include "animation/bitmap_bounce.h"
#include "animation/bitmap_trails.h"
#include "animation/frame_sheet.h"
#include "animation/random_blit.h"
#include "animation/saver_random.h"
#include "host/saver_host_state.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/drawing/pixel_kernels.h"
#include "settings/picture_catalogue.h"
#include "settings/settings_store.h"

namespace bench {

namespace {

// The speed the X11 figures are taken at; Bitmap Bounce moves this many pixels a tick.
constexpr LONG Speed = 10;

// Deletes the surface before the picture, so the picture is no longer selected when it is deleted.
// It then empties the record so the handles are not used again.
void Release(PictureSurface& picture) {
    DeleteDC(picture.surface);
    DeleteObject(picture.picture);
    picture = PictureSurface{};
}

// Takes a copy because sorting reorders it. For example, {4,1,3,2} sorts to 1,2,3,4 with middle 2,
// giving (2+3)/2 = 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Counts only this thread's CPU time, so time spent descheduled is not billed.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Computed once, on the first call: the median gap between two back-to-back reads over 201 tries.
// ThreadTimer::Stop subtracts it.
double TimerCost() {
    static const double cost = [] {
        std::vector<double> samples;
        for (int i = 0; i < 201; ++i) {
            const double start = ThreadSeconds();
            samples.push_back(ThreadSeconds() - start);
        }
        return Median(samples);
    }();
    return cost;
}

}  // namespace

const char* ModeName(Mode mode) {
    switch (mode) {
        case Mode::RandomBlit:
            return "RandomBlit";
        case Mode::BitmapTrails:
            return "BitmapTrails";
        case Mode::BitmapBounce:
            return "BitmapBounce";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

// Resets every animation record the saver's globals hold, so each Scene starts as a fresh saver
// would, whatever an earlier Scene left behind.
Scene::Scene(Mode mode, HDC window, int width, int height) : mode_(mode) {
    RandomBlitState = RandomBlitStateRecord{};
    TrailsState = TrailsStateRecord{};
    BounceState = BounceStateRecord{};
    SaverRandom = SaverRandomRecord{};
    SaverSettings.redrawSpeed = Speed;
    SaverSettings.selectedBitmap = 1;  // the built-in sheet, loaded as the saver loads it
    SaverHostState.moduleInstance = GetModuleHandleA(nullptr);
    LoadSelectedPicture(nullptr);
    SelectIntoNewSurface(banner_, LoadPicture(SaverHostState.moduleInstance, TitleBannerResource));
    WindowSurface = window;
    ClientArea = RECT{0, 0, width, height};
}

// Bitmap Bounce's back buffer exists only after a tick has made it. BounceState is cleared
// afterwards so no later Scene sees its deleted handles.
Scene::~Scene() {
    Release(FrameSheetSurface);
    Release(banner_);
    if (BounceState.BackBuffer != nullptr) {
        DeleteDC(BounceState.BackBuffer);
        DeleteObject(BounceState.backBufferPicture);
    }
    BounceState = BounceStateRecord{};
}

void Scene::Tick() {
    switch (mode_) {
        case Mode::RandomBlit:
            RandomBlitTick(banner_);
            break;
        case Mode::BitmapTrails:
            BitmapTrailsTick();
            break;
        case Mode::BitmapBounce:
            BitmapBounceTick(banner_);
            break;
    }
}

// The surface starts known-black and then has every page written, so the first ticks pay for
// neither.
MemoryWindow::MemoryWindow(int width, int height) {
    auto pixels = std::make_shared<standin::Surface>(standin::Surface::MakeXrgb(width, height));
    pixels->KnownBlack();
    dc_ = standin::CreateSurfaceDc(std::move(pixels));
    WriteEveryPage(dc_);
}

void WriteEveryPage(HDC dc) {
    const std::shared_ptr<standin::Surface> screen = standin::SurfaceOfDc(dc);
    if (screen == nullptr || screen->bitsPerPixel != 32) {
        return;
    }
    // Zero over zero changes no pixel and nothing the surface knows about them.
    volatile std::uint32_t* pixels = screen->xrgb.data();
    for (std::size_t i = 0; i < screen->xrgb.size(); i += 1024) {
        pixels[i] = 0;
    }
}

MemoryWindow::~MemoryWindow() {
    DeleteDC(dc_);
}

// Results are kept per (mode, width, height, ticks), so a second benchmark of the same size reuses
// the pass. The first tick runs before the snapshot, as the timed benchmarks run it untimed.
Changes ChangesPerTick(Mode mode, int width, int height, int ticks) {
    static std::map<std::tuple<Mode, int, int, int>, Changes> known;
    const auto key = std::make_tuple(mode, width, height, ticks);
    if (auto found = known.find(key); found != known.end()) {
        return found->second;
    }
    MemoryWindow window(width, height);
    Scene scene(mode, window.dc(), width, height);
    scene.Tick();
    const std::shared_ptr<standin::Surface> screen = standin::SurfaceOfDc(window.dc());
    std::vector<std::uint32_t> before(screen->xrgb.begin(), screen->xrgb.end());
    const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    Changes sum;
    for (int tick = 0; tick < ticks; ++tick) {
        scene.Tick();
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* now = screen->xrgb.data() + static_cast<std::size_t>(y) * width;
            std::uint32_t* was = before.data() + static_cast<std::size_t>(y) * width;
            // Identical rows skip the per-pixel scan. Changed pixels also update the snapshot, so
            // the next tick is compared with this one.
            if (std::memcmp(now, was, rowBytes) == 0) {
                continue;
            }
            for (int x = 0; x < width; ++x) {
                if (now[x] != was[x]) {
                    (now[x] == 0 ? sum.toBlack : sum.toPicture) += 1;
                    was[x] = now[x];
                }
            }
        }
    }
    // Turns totals into per-tick means. For example, 1040 changes over 520 ticks gives 2.
    sum.toBlack /= ticks;
    sum.toPicture /= ticks;
    known[key] = sum;
    return sum;
}

// Falls back to one frame's size when the sheet has no size.
void ModeBlock(Mode mode, int& blockWidth, int& blockHeight) {
    blockWidth = mode == Mode::BitmapTrails ? FrameSheetSurface.width : FrameWidth;
    blockHeight = mode == Mode::BitmapTrails ? FrameSheetSurface.height : FrameHeight;
    if (blockWidth <= 0 || blockHeight <= 0) {
        blockWidth = FrameWidth;
        blockHeight = FrameHeight;
    }
}

void EvictCaches() {
    static std::vector<std::uint8_t> buffer = [] {
        // sysconf may give 0 or -1, which clamps to 0, so the buffer is at least 64 MiB. For a 48
        // MiB cache it is 96 MiB.
        const long lastLevel = sysconf(_SC_LEVEL3_CACHE_SIZE);
        const std::size_t size =
            std::max<std::size_t>(2 * static_cast<std::size_t>(std::max(lastLevel, 0L)), 64u << 20);
        return std::vector<std::uint8_t>(size, 1);
    }();
    // One write per 64 bytes.
    for (std::size_t at = 0; at < buffer.size(); at += 64) {
        buffer[at] += 1;  // a write, so the lines held before leave every level
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
}

void ThreadTimer::Start() {
    start_ = ThreadSeconds();
}

double ThreadTimer::Stop() {
    // Clamped at zero, because subtracting the median read cost can push a very short span below
    // zero.
    return std::max(0.0, ThreadSeconds() - start_ - TimerCost());
}

// The block is clipped to the screen. The fixed seed gives the same palette and indices on every
// call.
Prices Calibrate(int width, int height, int blockWidth, int blockHeight, bool cold) {
    blockWidth = std::min(blockWidth, width);
    blockHeight = std::min(blockHeight, height);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint32_t> screen(pixels, 0);
    std::vector<std::uint32_t> source(pixels, 0x5A5A5Au);
    std::mt19937 random(7);
    std::array<std::uint32_t, 256> palette{};
    for (auto& colour : palette) {
        colour = random() & 0xFFFFFFu;
    }
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(blockWidth) * blockHeight);
    for (auto& index : indices) {
        index = static_cast<std::uint8_t>(random());
    }

    // Cold samples change these, and the row lambda reads their current values, so each operation
    // draws at the new place.
    int left = (width - blockWidth) / 2, top = (height - blockHeight) / 2;
    auto row = [&](std::vector<std::uint32_t>& pixelsOf, int y) {
        return pixelsOf.data() + static_cast<std::size_t>(top + y) * width + left;
    };
    auto copy = [&] {
        for (int y = 0; y < blockHeight; ++y) {
            std::memcpy(row(screen, y), row(source, y), static_cast<std::size_t>(blockWidth) * 4);
        }
    };
    auto convertPlain = [&] {
        for (int y = 0; y < blockHeight; ++y) {
            std::uint32_t* to = row(screen, y);
            const std::uint8_t* from = indices.data() + static_cast<std::size_t>(y) * blockWidth;
            for (int x = 0; x < blockWidth; ++x) {
                to[x] = palette[from[x]];
            }
        }
    };
    auto convertKernel = [&] {
        for (int y = 0; y < blockHeight; ++y) {
            standin::kernels::CopyIndexedRow(row(screen, y), indices.data() + static_cast<std::size_t>(y) * blockWidth,
                                             blockWidth, palette.data());
        }
    };

    // Warm: the same place, done once untimed and then several times over, as a tick draws
    // where the last one did. Cold: the caches emptied first, at a new place each time.
    constexpr int Samples = 31;
    // Warm runs the operation once untimed and then times 8 runs in place. Cold times a single run
    // after moving and evicting.
    const int repeats = cold ? 1 : 8;
    std::uniform_int_distribution<int> across(0, width - blockWidth), down(0, height - blockHeight);
    auto sample = [&](auto&& operation) {
        if (cold) {
            left = across(random);
            top = down(random);
            EvictCaches();
        } else {
            operation();
        }
        ThreadTimer timer;
        timer.Start();
        for (int i = 0; i < repeats; ++i) {
            operation();
        }
        const double seconds = timer.Stop();
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
        // Gives nanoseconds per pixel. For example, 1 ms for 8 runs of a 640x360 block is 1e6 / (8
        // × 230400) ≈ 0.54.
        return seconds * 1e9 / (static_cast<double>(repeats) * blockWidth * blockHeight);
    };
    std::vector<double> copies, plains, kernels;
    // The three operations alternate within each of the 31 rounds, so slow stretches of the
    // machine fall on all of them.
    for (int i = 0; i < Samples; ++i) {
        copies.push_back(sample(copy));
        plains.push_back(sample(convertPlain));
        kernels.push_back(sample(convertKernel));
    }
    // The convert price is the cheaper of the plain loop and the kernel, since the least work is
    // priced at the cheapest way.
    return Prices{Median(copies), std::min(Median(plains), Median(kernels))};
}

void ReportLeastWork(benchmark::State& state, double tickSeconds, const Changes& changes, double leastNs,
                     const Prices& prices) {
    // Divides by at least one iteration. x_least_work is the mean tick over the least work; for
    // example, a 50 µs tick against 10 µs gives 5. It is 0 when the least work is not positive.
    const double meanTick =
        tickSeconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["changed_px"] = changes.total();
    state.counters["tick_us"] = meanTick * 1e6;
    state.counters["least_us"] = leastNs * 1e-3;
    state.counters["x_least_work"] = leastNs > 0 ? meanTick * 1e9 / leastNs : 0;
    state.counters["copy_ns_px"] = prices.copy;
    state.counters["convert_ns_px"] = prices.convert;
}

}  // namespace bench
