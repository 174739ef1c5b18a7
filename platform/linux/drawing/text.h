// Single-line text for the stand-in's dialogs, controls and message boxes: a sans face chosen
// by fontconfig, rendered by FreeType hinted to whole pixels, one bit a pixel, as crisp as
// the classic dialog font. Text is in the platform's ANSI code page (Windows-1252). Without
// any usable font, text measures 0 and draws nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/linux/drawing/surface.h"
#include "platform/types.h"

namespace standin::text {

struct TextStyle {
    int pixelSize = 11;  // the em size in pixels; 11 gives the classic 13-pixel dialog line
    bool bold = false;
};

// Width in pixels of the pen's advance over the whole text.
int MeasureWidth(std::string_view text, const TextStyle& style = {});
// Ascent + descent: the height of one line.
int LineHeight(const TextStyle& style = {});
int Ascent(const TextStyle& style = {});
// Draws one line with its top-left at (x, top), every pixel of a glyph wholly `xrgb`, clipped to `clip` and the
// surface. Only 32-bit surfaces are drawn on.
void DrawTextLine(Surface& target, const RECT& clip, int x, int top, std::string_view text, std::uint32_t xrgb,
                  const TextStyle& style = {});

// The Unicode character of one Windows-1252 byte (U+FFFD for the five unassigned ones).
char32_t CodePointOf(unsigned char byte);

}  // namespace standin::text
