// Drawing surfaces, pictures, brushes and copies, with the platform's names and values.
#pragma once

#include "platform/types.h"

// GetObjectA fills this for a bitmap handle; bmWidthBytes is the bytes in one scan line, and
// bmBits is set only for bitmaps whose bits the program can reach, such as those loaded with
// LR_CREATEDIBSECTION.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

// Raster operations
#define SRCCOPY 0x00CC0020

// LoadImageA
#define IMAGE_BITMAP 0
#define LR_DEFAULTCOLOR 0x00000000
#define LR_CREATEDIBSECTION 0x00002000

HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC surface);
// A new memory surface holds only a one-pixel monochrome bitmap, so a picture must be selected
// into it before StretchBlt reads from it, and the old object must be put back before DeleteDC.
HDC WINAPI CreateCompatibleDC(HDC reference);
HBITMAP WINAPI CreateCompatibleBitmap(HDC reference, int width, int height);
HGDIOBJ WINAPI SelectObject(HDC surface, HGDIOBJ object);
// Stock objects are shared and are never passed to DeleteObject.
HGDIOBJ WINAPI GetStockObject(int index);
int WINAPI FillRect(HDC surface, const RECT* rect, HBRUSH brush);
BOOL WINAPI StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, DWORD rasterOperation);
int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer);
BOOL WINAPI DeleteDC(HDC surface);
BOOL WINAPI DeleteObject(HGDIOBJ object);
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);
