// One tick of each mode on a memory surface standing in for the window, at 1920x1080 and
// 3840x2160, warm and cold (every cache emptied before each tick, outside the timing), against
// the least work that tick must do (least_work.h). The figure to read is x_least_work: the mean
// tick over the least work of the same ticks, with prices measured in the same run. Presenting
// is left out here; presentation_bench.cpp adds it on a real X server.
#include <benchmark/benchmark.h>

#include "bench/least_work.h"

namespace {

using bench::Mode;

void Tick(benchmark::State& state, Mode mode, bool cold) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const bench::Changes changes = bench::ChangesPerTick(mode, width, height, bench::TimedTicks);
    bench::MemoryWindow window(width, height);
    bench::Scene scene(mode, window.dc(), width, height);
    scene.Tick();  // the first tick makes what the saver makes once (Bitmap Bounce's back buffer)
    int blockWidth = 0, blockHeight = 0;
    bench::ModeBlock(mode, blockWidth, blockHeight);
    const bench::Prices prices = bench::Calibrate(width, height, blockWidth, blockHeight, cold);
    double total = 0;
    for (auto _ : state) {
        if (cold) {
            bench::EvictCaches();
        }
        bench::ThreadTimer timer;
        timer.Start();
        scene.Tick();
        const double seconds = timer.Stop();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double leastNs = changes.toBlack * prices.copy + changes.toPicture * prices.convert;
    bench::ReportLeastWork(state, total, changes, leastNs, prices);
}

const bool registered = [] {
    for (Mode mode : {Mode::RandomBlit, Mode::BitmapTrails, Mode::BitmapBounce}) {
        for (bool cold : {false, true}) {
            const std::string name = std::string("Tick/") + bench::ModeName(mode) + (cold ? "/cold" : "/warm");
            benchmark::RegisterBenchmark(name.c_str(), Tick, mode, cold)
                ->Args({1920, 1080})
                ->Args({3840, 2160})
                ->Iterations(bench::TimedTicks)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

}  // namespace
