// The layout of the frame sheet (twelve 160 × 120 cells, 4 columns by 3 rows) and the frame
// counter that Random Blit and Bitmap Bounce each keep over it.
#pragma once

#include "platform/platform.h"

constexpr LONG FrameWidth = 160;
constexpr LONG FrameHeight = 120;
constexpr LONG FramesPerCycle = 12;
constexpr LONG FrameColumns = 4;

struct FrameCounterRecord {
    LONG frameNumber = 0;  // the frame drawn next
    LONG sourceX = 0;      // left edge of its cell in the sheet
    LONG sourceY = 0;      // top edge of its cell in the sheet
};

// Sets the cell origin for frameNumber 0..11. Rows 1 and 2 set sourceY; row 0 leaves it as
// it is, which is 0 since only ResetFrameCounter ever brings the number back to row 0.
void SelectFrameCell(FrameCounterRecord& counter);
void ResetFrameCounter(FrameCounterRecord& counter);
