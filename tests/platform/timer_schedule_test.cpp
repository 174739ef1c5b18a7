#include <gtest/gtest.h>

#include <cstdint>

#include "platform/linux/window/timer_table.h"

namespace standin {
namespace {

// A periodic timer's next tick follows its own schedule, not the moment the last tick was
// taken: lateness must neither accumulate nor come out as a burst of catch-up ticks.
TEST(TimerSchedule, NextTickKeepsTheTimersOwnScheduleWhateverTheLateness) {
    struct Case {
        std::uint64_t due;
        std::uint32_t interval;
        std::uint64_t takenAt;
        std::uint64_t nextDue;
    } cases[] = {
        {100, 10, 100, 110},                       // on time
        {100, 10, 107, 110},                       // late by less than an interval: no drift
        {100, 10, 109, 110}, {100, 10, 110, 120},  // a whole interval late: that tick is skipped, not queued
        {100, 10, 135, 140},                       // several missed: one tick, then back on the grid
        {100, 50, 149, 150}, {1, 0x7FFFFFFF, 5, 0x80000000ull},  // the longest interval does not wrap
    };
    for (const Case& c : cases) {
        Timer timer{nullptr, 1, c.interval, c.due, nullptr};
        TimerTable::Reschedule(timer, c.takenAt);
        EXPECT_EQ(timer.due, c.nextDue) << "due " << c.due << " every " << c.interval << " taken at " << c.takenAt;
        EXPECT_GT(timer.due, c.takenAt);
    }
}

// Ticks taken late over a long run still average one per interval.
TEST(TimerSchedule, LateTicksDoNotLowerTheRate) {
    Timer timer{nullptr, 1, 10, 10, nullptr};
    int ticks = 0;
    for (std::uint64_t now = 0; now < 10'000; ++now) {
        if (timer.due <= now && now % 7 != 0) {  // the loop is busy now and then
            ++ticks;
            TimerTable::Reschedule(timer, now + 3);  // and each tick is taken 3 ms late
        }
    }
    EXPECT_GE(ticks, 995);
}

}  // namespace
}  // namespace standin
