// The surfaces the animation shares. All start empty: nothing is drawn before the first
// erase or tick takes the window's surface and measures its client area.
#include "animation/drawing_surfaces.h"

HDC WindowSurface = nullptr;
RECT ClientArea = {0, 0, 0, 0};
PictureSurface FrameSheetSurface;

void SelectIntoNewSurface(PictureSurface& target, HBITMAP picture) {
    target.surface = CreateCompatibleDC(nullptr);
    SelectObject(target.surface, picture);
    target.picture = picture;
}

HBRUSH BlackBrush() {
    return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}
