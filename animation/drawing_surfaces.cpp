// The surfaces the animation shares. All start empty: nothing is drawn before the first
// erase or tick takes the window's surface and measures its client area.
#include "animation/drawing_surfaces.h"

HDC WindowSurface = nullptr;
RECT ClientArea = {0, 0, 0, 0};
PictureSurface FrameSheetSurface;
