// The title banner's place: 330 × 82 from the picture's top-left corner (its 331st column
// is never drawn), put one pixel right of and below the centre of the client area.
#pragma once

#include "animation/drawing_surfaces.h"
#include "platform/platform.h"

constexpr LONG BannerWidth = 330;
constexpr LONG BannerHeight = 82;
constexpr LONG BannerOffsetX = 164;  // not 165: one pixel right of centre
constexpr LONG BannerOffsetY = 40;   // not 41: one pixel below centre

// Copies the banner onto target at (W/2 − 164, H/2 − 40) for a client area W × H; what
// falls outside the target is clipped by the copy, never moved in.
void DrawTitleBanner(HDC target, const RECT& clientArea, const PictureSurface& banner);
