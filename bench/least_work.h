// What the tick benchmarks share: a mode's tick on a window surface, the pixels each tick must
// change, and what changing them costs at the least on this machine, measured in the same run.
//
// The least work of a tick is the pixels that differ on the screen after it, each priced as the
// cheapest way to put it there: a pixel that turns black at the cost of a 32-bit copy, any
// other at the cost of converting an 8-bit picture pixel through its colour table (the pictures
// are 8-bit). Both prices come from plain loops timed under the same cache conditions as the
// ticks: warm, or cold with the caches emptied before every tick and every timed copy.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "animation/drawing_surfaces.h"

namespace bench {

enum class Mode { RandomBlit, BitmapTrails, BitmapBounce };
const char* ModeName(Mode mode);

// Every benchmark runs exactly this many ticks from a fresh start, so the pixels counted in a
// separate pass are those of the very ticks timed: 40 cycles of Random Blit's twelve frames and
// banner, 2 of Bitmap Trails' way across a 1920x1080 screen and back.
constexpr int TimedTicks = 520;

// The mode's state from a fresh start, the built-in pictures, and `window` (width x height) as
// the window's surface; the record globals of the animation point at them while it lives.
class Scene {
public:
    Scene(Mode mode, HDC window, int width, int height);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void Tick();

private:
    Mode mode_;
    PictureSurface banner_;
};

// A window's surface of the screen's size, in memory: drawn on as a window's own pixels are
// (a compatible bitmap would not do, since the stand-in may put off drawing on those until
// they are read).
class MemoryWindow {
public:
    MemoryWindow(int width, int height);
    ~MemoryWindow();
    MemoryWindow(const MemoryWindow&) = delete;
    MemoryWindow& operator=(const MemoryWindow&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
};

// Writes every page of a fresh black window surface once, as a window that has been on the
// screen a while has had them written: the faults of a surface's first writes are a start-up
// cost, not a tick's.
void WriteEveryPage(HDC dc);

// Pixels changed per tick, on average over the ticks of a benchmark.
struct Changes {
    double toBlack = 0;
    double toPicture = 0;
    double total() const { return toBlack + toPicture; }
};
// Replays `ticks` ticks (after the untimed first one) on a memory window, comparing the screen
// before and after each; remembered per mode, size and count.
Changes ChangesPerTick(Mode mode, int width, int height, int ticks);

// Nanoseconds per pixel.
struct Prices {
    double copy = 0;
    double convert = 0;
};
// Times copies of `blockWidth` x `blockHeight` pixels within a screen of width x height.
Prices Calibrate(int width, int height, int blockWidth, int blockHeight, bool cold);
// The block a mode changes most: a frame, or Bitmap Trails' whole sheet.
void ModeBlock(Mode mode, int& blockWidth, int& blockHeight);

// Empties the caches by writing through a buffer twice the size of the last-level cache.
void EvictCaches();

// CPU time of this thread, less the cost of reading it, so that a machine shared with other
// programs does not bill their time slices to a tick.
class ThreadTimer {
public:
    void Start();
    double Stop();  // seconds since Start

private:
    double start_ = 0;
};

// The figures every tick benchmark reports: mean tick and least work in microseconds, their
// ratio x_least_work, and the parts of the least work.
void ReportLeastWork(benchmark::State& state, double tickSeconds, const Changes& changes, double leastNs,
                     const Prices& prices);

}  // namespace bench
