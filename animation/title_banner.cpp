#include "animation/title_banner.h"

void DrawTitleBanner(HDC target, const RECT& clientArea, const PictureSurface& banner) {
    // Halving rounds toward zero and cannot overflow; subtracting 164 or 40 from a half
    // cannot leave the 32-bit range either.
    const LONG x = clientArea.right / 2 - BannerOffsetX;
    const LONG y = clientArea.bottom / 2 - BannerOffsetY;
    StretchBlt(target, x, y, BannerWidth, BannerHeight, banner.surface, 0, 0, BannerWidth, BannerHeight, SRCCOPY);
}
