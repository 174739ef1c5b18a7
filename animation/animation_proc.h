// The saver window's own message procedure: set-up, erase, paint and one tick per timer.
#pragma once

#include "platform/platform.h"

LRESULT AnimationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#include "animation/drawing_surfaces.h"

// The animation modes a settings file can select.
enum SaverMode : LONG { RandomBlit = 1, BitmapTrails = 2, BitmapBounce = 3 };

constexpr UINT_PTR AnimationTimerIdentifier = 1;
constexpr LONG PaintThreshold = 200;  // narrower windows paint the still preview picture only
constexpr LONG PreviewPictureWidth = 160;
constexpr LONG PreviewPictureHeight = 120;
constexpr WORD PreviewPictureResource = 109;
constexpr WORD TitleBannerResource = 133;

extern LONG ActiveMode;        // fixed at window creation; chooses the tick
extern UINT AnimationTimerId;  // what SetTimer returned; 0 while no timer runs
extern PictureSurface PreviewPictureSurface;
extern PictureSurface TitleBannerSurface;

// The interval in milliseconds SetTimer is given for a mode and speed, worked out in signed
// 32-bit arithmetic and handed over with the same bits; false for a mode that has no timer.
bool AnimationTimerInterval(LONG mode, LONG speed, UINT& interval);
