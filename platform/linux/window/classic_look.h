// The classic 3D look shared by the dialogs, their controls and message boxes: the system
// colours, bevelled edges, arrows, focus rectangles and dialog text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/drawing/surface.h"
#include "platform/linux/drawing/text.h"
#include "platform/platform.h"

namespace standin::look {

constexpr std::uint32_t Face = 0xC0C0C0;
constexpr std::uint32_t Highlight = 0xFFFFFF;
constexpr std::uint32_t Light = 0xDFDFDF;
constexpr std::uint32_t Shadow = 0x808080;
constexpr std::uint32_t DarkShadow = 0x000000;
constexpr std::uint32_t TextColour = 0x000000;
constexpr std::uint32_t FieldColour = 0xFFFFFF;
constexpr std::uint32_t SelectionColour = 0x000080;
constexpr std::uint32_t SelectedTextColour = 0xFFFFFF;
constexpr std::uint32_t GrayTextColour = 0x808080;

// The dialog font: a sans face standing in for the classic 8-point dialog font.
text::TextStyle DialogFont(bool bold = false);

RECT Inset(const RECT& rect, int by);
RECT SurfaceRect(const Surface& surface);

void Fill(Surface& surface, const RECT& rect, std::uint32_t xrgb);
void Frame(Surface& surface, const RECT& rect, std::uint32_t xrgb);  // one-pixel outline
// Two one-pixel outlines: top-left in `topLeft`, bottom-right in `bottomRight`.
void Bevel(Surface& surface, const RECT& rect, std::uint32_t topLeft, std::uint32_t bottomRight);
void RaisedEdge(Surface& surface, const RECT& rect);   // buttons, scroll bar arrows and thumbs
void SunkenEdge(Surface& surface, const RECT& rect);   // fields and lists
void PressedEdge(Surface& surface, const RECT& rect);  // a push button held down
void EtchedFrame(Surface& surface, const RECT& rect);  // group boxes
void FocusRect(Surface& surface, const RECT& rect);    // dotted

enum class Arrow { Left, Right, Up, Down };
void DrawArrow(Surface& surface, const RECT& box, Arrow direction, std::uint32_t xrgb);
// A checkerboard of `xrgb` and the face colour, as scroll bar tracks are drawn.
void Dither(Surface& surface, const RECT& rect, std::uint32_t xrgb);
// A scroll bar's arrow button: raised, or flat and shifted while pushed; a disabled one is etched.
void ScrollArrow(Surface& surface, const RECT& box, Arrow direction, bool pushed, bool enabled);

enum class Align { Left, Center, Right };
// One line, vertically centred in `box` and clipped to it.
void DrawLabel(Surface& surface, const RECT& box, std::string_view text, std::uint32_t xrgb, Align align,
               bool bold = false);
// The etched grey text of a disabled control.
void DrawDisabledLabel(Surface& surface, const RECT& box, std::string_view text, Align align);
// Breaks text into lines no wider than `width`: at line feeds, between words, and inside a
// word that alone is too wide.
std::vector<std::string> WrapText(std::string_view text, int width, const text::TextStyle& style);
// Wrapped lines from the top of `box`, clipped to it.
void DrawWrappedText(Surface& surface, const RECT& box, std::string_view text, std::uint32_t xrgb, Align align);

}  // namespace standin::look
