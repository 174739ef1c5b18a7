/*
 * Draws the classic bevelled look straight into a Surface. Edges, frames and arrows all come down
 * to filled rectangles through Fill, while FocusRect and Dither write pixels themselves and mark
 * the area dirty. Edges nest: an outer bevel on the rectangle and an inner one on the rectangle
 * inset by a pixel, so a raised or sunken edge takes two pixels on each side. Text goes through
 * the text module in the dialog font: DrawLabel centres one line, and DrawWrappedText stacks the
 * lines that WrapText breaks.
 */
#include "platform/linux/window/classic_look.h"

#include <algorithm>

#include "platform/linux/drawing/blit.h"

namespace standin::look {

text::TextStyle DialogFont(bool bold) {
    text::TextStyle style;
    style.pixelSize = 10;  // a 13-pixel line and the narrow widths the dialog layouts expect
    style.bold = bold;
    return style;
}

// A positive `by` shrinks every side; a rectangle narrower than 2*by comes out empty or inverted,
// and Bevel then draws nothing.
RECT Inset(const RECT& rect, int by) {
    return RECT{rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

RECT SurfaceRect(const Surface& surface) {
    return RECT{0, 0, surface.width, surface.height};
}

void Fill(Surface& surface, const RECT& rect, std::uint32_t xrgb) {
    FillSurface(surface, rect, xrgb);
}

void Frame(Surface& surface, const RECT& rect, std::uint32_t xrgb) {
    Bevel(surface, rect, xrgb, xrgb);
}

// The bottom and right strips are drawn after the top and left ones, so at the top-right and
// bottom-left corners the bottom-right colour wins.
void Bevel(Surface& surface, const RECT& rect, std::uint32_t topLeft, std::uint32_t bottomRight) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    Fill(surface, RECT{rect.left, rect.top, rect.right, rect.top + 1}, topLeft);
    Fill(surface, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, topLeft);
    Fill(surface, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, bottomRight);
    Fill(surface, RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, bottomRight);
}

void RaisedEdge(Surface& surface, const RECT& rect) {
    // Raised: white outside top-left and black outside bottom-right, with light and grey one pixel
    // in; SunkenEdge swaps the roles so the light falls on the far sides.
    Bevel(surface, rect, Highlight, DarkShadow);
    Bevel(surface, Inset(rect, 1), Light, Shadow);
}

void SunkenEdge(Surface& surface, const RECT& rect) {
    Bevel(surface, rect, Shadow, Highlight);
    Bevel(surface, Inset(rect, 1), DarkShadow, Light);
}

void PressedEdge(Surface& surface, const RECT& rect) {
    Frame(surface, rect, DarkShadow);
    Frame(surface, Inset(rect, 1), Shadow);
}

void EtchedFrame(Surface& surface, const RECT& rect) {
    // A white outline under a grey one shifted up and left by a pixel: a groove.
    Frame(surface, RECT{rect.left + 1, rect.top + 1, rect.right, rect.bottom}, Highlight);
    // Drawn second, the grey outline covers the white wherever the two overlap.
    Frame(surface, RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, Shadow);
}

void FocusRect(Surface& surface, const RECT& rect) {
    // Only 32-bit surfaces get dots; on other depths nothing is drawn.
    if (surface.bitsPerPixel != 32) {
        return;
    }
    surface.MarkDirty(rect.left, rect.top, rect.right, rect.bottom);
    auto dot = [&](int x, int y) {
        // Only pixels whose x + y is even are set, so the dots keep one checker phase on all four
        // sides; pixels off the surface are skipped.
        if (x >= 0 && y >= 0 && x < surface.width && y < surface.height && ((x + y) & 1) == 0) {
            surface.xrgb[static_cast<std::size_t>(y) * surface.width + x] = DarkShadow;
        }
    };
    for (int x = rect.left; x < rect.right; ++x) {
        dot(x, rect.top);
        dot(x, rect.bottom - 1);
    }
    for (int y = rect.top; y < rect.bottom; ++y) {
        dot(rect.left, y);
        dot(rect.right - 1, y);
    }
}

void DrawArrow(Surface& surface, const RECT& box, Arrow direction, std::uint32_t xrgb) {
    // A solid triangle of 4 rows, 7 pixels at its base, centred in the box.
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // (width - 1) / 2 picks the left of two middle pixels on an even width: a 16-wide box at 0
    // gives cx = 7.
    const int cx = box.left + (width - 1) / 2;
    const int cy = box.top + (height - 1) / 2;
    // Up and Left start at the one-pixel tip as i rises, while Down and Right use 3 - half so row
    // 0 is the 7-pixel base; for a 16-pixel box Down fills x 4..10 on row 6 and ends with the
    // single pixel at (7, 9).
    for (int i = 0; i < 4; ++i) {
        const int half = i;  // row i (from the tip) reaches i pixels each side
        switch (direction) {
            case Arrow::Down:
                Fill(surface, RECT{cx - (3 - half), cy - 1 + half, cx + (3 - half) + 1, cy + half}, xrgb);
                break;
            case Arrow::Up:
                Fill(surface, RECT{cx - half, cy - 2 + half, cx + half + 1, cy - 1 + half}, xrgb);
                break;
            case Arrow::Left:
                Fill(surface, RECT{cx - 2 + half, cy - half, cx - 1 + half, cy + half + 1}, xrgb);
                break;
            case Arrow::Right:
                Fill(surface, RECT{cx - 1 + half, cy - (3 - half), cx + half, cy + (3 - half) + 1}, xrgb);
                break;
        }
    }
}

void Dither(Surface& surface, const RECT& rect, std::uint32_t xrgb) {
    // Clamped to the surface because the loop below writes pixels directly.
    RECT box{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, surface.width),
             std::min<LONG>(rect.bottom, surface.height)};
    surface.MarkDirty(box.left, box.top, box.right, box.bottom);
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            // Pixels with an odd x + y take the colour and the rest the face colour, so the
            // pattern is fixed to surface coordinates and neighbouring tracks line up.
            surface.xrgb[static_cast<std::size_t>(y) * surface.width + x] = ((x + y) & 1) != 0 ? xrgb : Face;
        }
    }
}

void ScrollArrow(Surface& surface, const RECT& box, Arrow direction, bool pushed, bool enabled) {
    Fill(surface, box, Face);
    RECT glyph = box;
    // Pushed: a flat grey frame, and the glyph moves one pixel right and down.
    if (pushed) {
        Frame(surface, box, Shadow);
        glyph = RECT{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
    } else {
        RaisedEdge(surface, box);
    }
    if (enabled) {
        DrawArrow(surface, glyph, direction, TextColour);
    } else {
        // A white copy one pixel down and right goes first, and the grey arrow over it leaves
        // white only along its lower-right edges: the etched disabled look.
        DrawArrow(surface, RECT{glyph.left + 1, glyph.top + 1, glyph.right + 1, glyph.bottom + 1}, direction,
                  Highlight);
        DrawArrow(surface, glyph, direction, Shadow);
    }
}

namespace {

int AlignedX(const RECT& box, int textWidth, Align align) {
    switch (align) {
        case Align::Center:
            // Text wider than the box gives an x left of box.left; with a 100-wide box at 0 and
            // 40-pixel text the line starts at 30.
            return box.left + ((box.right - box.left) - textWidth) / 2;
        case Align::Right:
            return box.right - textWidth;
        case Align::Left:
            break;
    }
    return box.left;
}

}  // namespace

void DrawLabel(Surface& surface, const RECT& box, std::string_view text, std::uint32_t xrgb, Align align, bool bold) {
    const text::TextStyle style = DialogFont(bold);
    const int width = text::MeasureWidth(text, style);
    // Integer halving: a 20-pixel box and a 13-pixel line give top = box.top + 3.
    const int top = box.top + ((box.bottom - box.top) - text::LineHeight(style)) / 2;
    text::DrawTextLine(surface, box, AlignedX(box, width, align), top, text, xrgb, style);
}

void DrawDisabledLabel(Surface& surface, const RECT& box, std::string_view text, Align align) {
    // The same etching as ScrollArrow: white one pixel down and right, grey over it.
    RECT shifted{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
    DrawLabel(surface, shifted, text, Highlight, align);
    DrawLabel(surface, box, text, Shadow, align);
}

std::vector<std::string> WrapText(std::string_view text, int width, const text::TextStyle& style) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // `<=` together with the break below makes every paragraph give at least one line, so "" gives
    // one empty line and "a\n" gives two.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view paragraph = text.substr(start, end - start);
        // Drops the CR of a CRLF ending, so it is neither measured nor drawn.
        if (!paragraph.empty() && paragraph.back() == '\r') {
            paragraph.remove_suffix(1);
        }
        std::string line;
        std::size_t pos = 0;
        while (pos < paragraph.size()) {
            // The next word with the blanks before it.
            std::size_t wordStart = paragraph.find_first_not_of(' ', pos);
            if (wordStart == std::string_view::npos) {
                break;
            }
            std::size_t wordEnd = paragraph.find(' ', wordStart);
            if (wordEnd == std::string_view::npos) {
                wordEnd = paragraph.size();
            }
            // The blanks before a word are kept only between words on the same line, so blanks
            // that open a paragraph or fall at a break are dropped.
            std::string candidate =
                line.empty() ? std::string() : line + std::string(paragraph.substr(pos, wordStart - pos));
            candidate += paragraph.substr(wordStart, wordEnd - wordStart);
            // The first word of a line is always taken, even when too wide, so the loop always
            // advances.
            if (text::MeasureWidth(candidate, style) <= width || line.empty()) {
                if (line.empty() && text::MeasureWidth(candidate, style) > width) {
                    // A word wider than the line: break it where it no longer fits.
                    std::string piece;
                    // Pieces are closed as soon as adding a character would overflow; the last
                    // piece stays as the open line so later words can join it. If three characters
                    // fit, "abcdefg" gives "abc" and "def" and leaves "g" open.
                    for (char c : paragraph.substr(wordStart, wordEnd - wordStart)) {
                        if (!piece.empty() && text::MeasureWidth(piece + c, style) > width) {
                            lines.push_back(piece);
                            piece.clear();
                        }
                        piece.push_back(c);
                    }
                    line = piece;
                } else {
                    line = candidate;
                }
                pos = wordEnd;
            } else {
                // The word does not fit: the line is closed and the same word is tried again on a
                // new line, without the blanks before it.
                lines.push_back(line);
                line.clear();
                pos = wordStart;
            }
        }
        // Pushed even when empty, so blank paragraphs keep their place as blank lines.
        lines.push_back(line);
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

void DrawWrappedText(Surface& surface, const RECT& box, std::string_view text, std::uint32_t xrgb, Align align) {
    const text::TextStyle style = DialogFont();
    // The max keeps `top` moving even if LineHeight reports zero.
    const int lineHeight = std::max(1, text::LineHeight(style));
    int top = box.top;
    for (const std::string& line : WrapText(text, box.right - box.left, style)) {
        // Stops at the first line that starts at or below the bottom; a line that starts inside
        // but runs past the bottom is still drawn, clipped by DrawTextLine.
        if (top >= box.bottom) {
            break;
        }
        const int width = text::MeasureWidth(line, style);
        text::DrawTextLine(surface, box, AlignedX(box, width, align), top, line, xrgb, style);
        top += lineHeight;
    }
}

}  // namespace standin::look
