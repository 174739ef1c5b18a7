/*
 * Maps a frame number to the origin of its cell in the sheet, and resets the counter to frame 0.
 */
#include "animation/frame_sheet.h"

void SelectFrameCell(FrameCounterRecord& counter) {
    // Frame 6 is column 6 % 4 = 2, so sourceX = 320; it is in row 1, so sourceY = 120.
    counter.sourceX = (counter.frameNumber % FrameColumns) * FrameWidth;
    if (counter.frameNumber >= 4 && counter.frameNumber <= 7) {
        counter.sourceY = FrameHeight;
    } else if (counter.frameNumber >= 8 && counter.frameNumber <= 11) {
        counter.sourceY = 2 * FrameHeight;
    }
}

void ResetFrameCounter(FrameCounterRecord& counter) {
    counter.frameNumber = 0;
    counter.sourceX = 0;
    counter.sourceY = 0;
}
