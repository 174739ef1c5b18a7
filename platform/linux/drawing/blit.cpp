#include "platform/linux/drawing/blit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/linux/drawing/pixel_kernels.h"

namespace standin {

namespace {

// Coordinates are widened before any sum, so positions and sizes anywhere in the int range
// clip correctly instead of overflowing.
using Wide = std::int64_t;

struct AxisSpan {
    int destination = 0;  // first destination pixel on this axis
    int source = 0;       // first source pixel on this axis
    int count = 0;
};

// The part of a 1:1 copy along one axis that lies inside both surfaces.
bool ClipAxis(Wide position, Wide length, Wide destinationSize, Wide sourcePosition, Wide sourceSize, AxisSpan& span) {
    const Wide low = std::max({position, Wide{0}, position - sourcePosition});
    const Wide high = std::min({position + length, destinationSize, position - sourcePosition + sourceSize});
    if (high <= low) {
        return false;
    }
    span.destination = static_cast<int>(low);
    span.source = static_cast<int>(sourcePosition + (low - position));
    span.count = static_cast<int>(high - low);
    return true;
}

std::size_t At(const Surface& surface, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.width) + static_cast<std::size_t>(x);
}

std::array<std::uint32_t, 256> OpaquePalette(const Surface& picture) {
    // A colour table's fourth byte is reserved and may hold anything; window pixels keep it 0.
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = picture.palette[i] & 0x00FFFFFFu;
    }
    return colours;
}

int ChannelDistance(std::uint32_t a, std::uint32_t b, int shift) {
    const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    return difference * difference;
}

// Maps source pixels to the destination's format one at a time; used where a fast row kernel
// does not apply (8-bit destinations and stretched copies).
class PixelConverter {
public:
    PixelConverter(Surface& destination, const Surface& source)
        : destination_(destination), source_(source), sourcePalette_(OpaquePalette(source)) {
        if (destination.bitsPerPixel == 8 && source.bitsPerPixel == 8) {
            const bool samePalette = destination.palette == source.palette;
            for (int i = 0; i < 256; ++i) {
                indexMap_[i] =
                    samePalette ? static_cast<std::uint8_t>(i) : NearestIndex(destination.palette, sourcePalette_[i]);
            }
        }
    }

    void Copy(int x, int y, int sourceX, int sourceY) {
        const std::size_t from = At(source_, sourceX, sourceY);
        const std::size_t to = At(destination_, x, y);
        if (destination_.bitsPerPixel == 8) {
            destination_.indices[to] =
                source_.bitsPerPixel == 8 ? indexMap_[source_.indices[from]] : IndexOf(source_.xrgb[from]);
        } else {
            destination_.xrgb[to] =
                source_.bitsPerPixel == 8 ? sourcePalette_[source_.indices[from]] : source_.xrgb[from];
        }
    }

private:
    std::uint8_t IndexOf(std::uint32_t xrgb) {
        if (!haveLast_ || xrgb != lastColour_) {
            lastColour_ = xrgb;
            lastIndex_ = NearestIndex(destination_.palette, xrgb);
            haveLast_ = true;
        }
        return lastIndex_;
    }

    Surface& destination_;
    const Surface& source_;
    std::array<std::uint32_t, 256> sourcePalette_;
    std::array<std::uint8_t, 256> indexMap_{};
    bool haveLast_ = false;
    std::uint32_t lastColour_ = 0;
    std::uint8_t lastIndex_ = 0;
};

// Rows of a surface larger than this are seldom in the cache unless something wrote there
// lately. A picture dropped where nothing was written lately (Random Blit's frames on a 4K
// screen) is written with streaming stores, which do not read each line in before overwriting
// it: a third less time, measured at 3840 x 2160 (33 MB). Where the pixels were just written
// (a frame moving over its last place, a back buffer's cleared areas) ordinary stores find
// them cached, and streaming would only push them out again.
constexpr std::size_t StreamingSurfaceBytes = std::size_t{16} << 20;

// Pixels kept where a display server reads them (a shown window's shared memory) were last
// read by the server, in another process and often on another core: writing them again must
// first win the lines back, which costs as much as a miss however lately they were written.
// Streaming skips that. Measured with Bitmap Trails at 1920x1080, which redraws its 640x360
// sheet a few pixels on each tick: the saver's CPU fell by a third, the server's rose by a
// tenth of that.
bool ReadByDisplayServer(const Surface& surface) {
    return surface.xrgb.get_allocator().store() != nullptr;
}

// A window whose display shows a picture's draw from its own copy of the picture.
bool ShownFromPictures(const Surface& surface) {
    const PixelAllocator<std::uint32_t> allocator = surface.xrgb.get_allocator();  // a copy: keep it
    return allocator.store() != nullptr && allocator.store()->ShowsPictures();
}

// An 8-bit picture drawn 1:1 onto a 32-bit surface. When the surface remembers holding exactly
// this draw (the same picture, unchanged since, at the same place) there is nothing to write;
// if a clear was put off over it, the clear is simply dropped. On a surface that may put off
// work the draw itself waits. False when nothing changed.
bool CopyIndexedOntoXrgb(Surface& destination, const AxisSpan& columns, const AxisSpan& rows, const Surface& source) {
    const DirtyRect area{columns.destination, rows.destination, columns.destination + columns.count,
                         rows.destination + rows.count};
    HeldPicture draw;
    draw.picture = source.identity.Token();
    draw.generation = source.PictureGeneration();
    draw.area = area;
    draw.sourceX = columns.source;
    draw.sourceY = rows.source;
    if (HeldPicture* held = destination.xrgb.Holding(draw)) {
        return std::exchange(held->clearPending, false);
    }
    const std::array<std::uint32_t, 256> palette = OpaquePalette(source);
    if (destination.mayPutOffWork || ShownFromPictures(destination)) {
        // Kept with the picture's pixels as they are now (shared, not copied), the draw waits
        // for whoever reads the area: most often a copy onto the window, which takes it
        // straight from the picture, or the display, which shows it from its own copy.
        draw.beneath = destination.MemoryColourUnder(area);
        destination.xrgb.PrepareCover(area);
        draw.drawPending = true;
        draw.pictureIndices = source.indices.Snapshot();
        draw.pictureColours = std::make_shared<const std::array<std::uint32_t, 256>>(palette);
        draw.pictureWidth = source.width;
        destination.xrgb.Hold(draw, destination.width);
        return true;
    }
    destination.xrgb.PrepareWrite(area);
    std::uint32_t* pixels = destination.xrgb.Unsettled();
    const bool streaming =
        ReadByDisplayServer(destination) ||
        (destination.xrgb.size() * sizeof(std::uint32_t) > StreamingSurfaceBytes && !destination.WrittenLately(area));
    kernels::CopyIndexedRows(
        &pixels[At(destination, columns.destination, rows.destination)], static_cast<std::size_t>(destination.width),
        &source.indices[At(source, columns.source, rows.source)], static_cast<std::size_t>(source.width), columns.count,
        rows.count, palette.data(), streaming);
    destination.xrgb.Hold(draw, destination.width);
    return true;
}

// A block copied between 32-bit pixels, row by row: the destination's rows, made ready to be
// written unsettled, and the source's (`from`, `sourceWidth` wide).
class XrgbBlock {
public:
    XrgbBlock(Surface& destination, const AxisSpan& columns, const AxisSpan& rows, const std::uint32_t* from,
              int sourceWidth)
        : columns_(columns),
          rows_(rows),
          from_(from),
          fromWidth_(static_cast<std::size_t>(sourceWidth)),
          toWidth_(static_cast<std::size_t>(destination.width)) {
        destination.xrgb.PrepareWrite(DirtyRect{columns.destination, rows.destination,
                                                columns.destination + columns.count, rows.destination + rows.count});
        to_ = destination.xrgb.Unsettled();
    }
    std::uint32_t* ToRow(int row) const {
        return to_ + static_cast<std::size_t>(rows_.destination + row) * toWidth_ +
               static_cast<std::size_t>(columns_.destination);
    }
    const std::uint32_t* FromRow(int row) const {
        return from_ + static_cast<std::size_t>(rows_.source + row) * fromWidth_ +
               static_cast<std::size_t>(columns_.source);
    }

private:
    AxisSpan columns_;
    AxisSpan rows_;
    const std::uint32_t* from_;
    std::size_t fromWidth_;
    std::uint32_t* to_ = nullptr;
    std::size_t toWidth_;
};

// Rows of 32-bit pixels written as they are; `from` is the source's pixels, `sourceWidth` wide.
void CopyXrgbRowsFrom(Surface& destination, const AxisSpan& columns, const AxisSpan& rows, const std::uint32_t* from,
                      int sourceWidth) {
    const XrgbBlock block(destination, columns, rows, from, sourceWidth);
    for (int row = 0; row < rows.count; ++row) {
        kernels::CopyXrgbRow(block.ToRow(row), block.FromRow(row), columns.count);
    }
}

// False when nothing changed.
bool CopyOneToOne(Surface& destination, const AxisSpan& columns, const AxisSpan& rows, const Surface& source) {
    if (destination.bitsPerPixel == 32 && source.bitsPerPixel == 32) {
        CopyXrgbRowsFrom(destination, columns, rows, source.xrgb.data(), source.width);
        return true;
    }
    if (destination.bitsPerPixel == 32) {
        return CopyIndexedOntoXrgb(destination, columns, rows, source);
    }
    PixelConverter converter(destination, source);
    for (int row = 0; row < rows.count; ++row) {
        for (int column = 0; column < columns.count; ++column) {
            converter.Copy(columns.destination + column, rows.destination + row, columns.source + column,
                           rows.source + row);
        }
    }
    return true;
}

bool WholeXrgbRows(const Surface& destination, const AxisSpan& columns, const Surface& source) {
    return destination.bitsPerPixel == 32 && source.bitsPerPixel == 32 && columns.destination == 0 &&
           columns.source == 0 && columns.count == destination.width && columns.count == source.width;
}

// Rows from one 32-bit surface to another, as a back buffer is shown in a window every frame.
// From one frame to the next most of it is the same, so only the pixels that differ are
// written and marked, and the display pushes just those to the screen.
// `from` is the source's pixels, `sourceWidth` wide.
void CopyChangedRowsFrom(Surface& destination, const AxisSpan& columns, const AxisSpan& rows, const std::uint32_t* from,
                         int sourceWidth) {
    const XrgbBlock block(destination, columns, rows, from, sourceWidth);
    for (int row = 0; row < rows.count; ++row) {
        const kernels::ChangedSpan changed =
            kernels::CopyChangedXrgbRow(block.ToRow(row), block.FromRow(row), columns.count);
        if (!changed.Empty()) {
            destination.MarkDirty(columns.destination + changed.first, rows.destination + row,
                                  columns.destination + changed.last, rows.destination + row + 1);
        }
    }
}

void CopyChangedRows(Surface& destination, const AxisSpan& columns, const AxisSpan& rows, const Surface& source) {
    CopyChangedRowsFrom(destination, columns, rows, source.xrgb.data(), source.width);
}

// Fills and marks an area of a 32-bit surface that lies inside it.
void FillXrgbArea(Surface& target, const DirtyRect& area, std::uint32_t colour) {
    target.MarkDirty(area.left, area.top, area.right, area.bottom);
    target.xrgb.PrepareWrite(area);
    std::uint32_t* pixels = target.xrgb.Unsettled();
    if (area.left == 0 && area.right == target.width) {
        // Whole rows are contiguous: one run over the block instead of one per row.
        kernels::FillRow(&pixels[At(target, 0, area.top)], target.width * (area.bottom - area.top), colour);
        return;
    }
    for (int row = area.top; row < area.bottom; ++row) {
        kernels::FillRow(&pixels[At(target, area.left, row)], area.right - area.left, colour);
    }
}

// The areas of the memo entries that `pick` accepts; they never overlap.
struct HeldAreas {
    std::array<DirtyRect, XrgbPixels::MemoCapacity> areas{};
    int count = 0;
    const DirtyRect* begin() const { return areas.data(); }
    const DirtyRect* end() const { return areas.data() + count; }
};

template <class Pick>
HeldAreas HeldAreasWhere(const XrgbPixels& pixels, Pick pick) {
    HeldAreas held;
    for (const HeldPicture* entry = pixels.heldBegin(); entry != pixels.heldEnd(); ++entry) {
        if (pick(*entry)) {
            held.areas[held.count++] = entry->area;
        }
    }
    return held;
}

// A fill of a whole 32-bit surface. When the surface is known to be this colour everywhere but
// where it was drawn on since the last such fill, only those areas are filled (and marked).
// On a buffer nobody shows, pictures the memo holds are not wiped: their clear is put off, and a
// draw of the same picture at the same place takes it back, while any other access applies it.
void ClearWholeSurface(Surface& target, std::uint32_t colour) {
    const DamageList areas = target.clearKnown && target.clearColour == colour
                                 ? target.drawnSinceClear
                                 : DamageList(DirtyRect{0, 0, target.width, target.height});
    if (target.mayPutOffWork) {
        target.xrgb.PutOffClear(colour);
    }
    const HeldAreas putOff = HeldAreasWhere(target.xrgb, [](const HeldPicture& entry) { return entry.clearPending; });
    DamageList filled;
    for (const DirtyRect& area : areas) {
        ForEachPieceOutside(area, putOff.begin(), putOff.end(), [&](const DirtyRect& piece) {
            FillXrgbArea(target, piece, colour);
            filled.Add(piece);
        });
    }
    DamageList holding;
    for (const DirtyRect& area : putOff) {
        target.MarkDirty(area.left, area.top, area.right, area.bottom);  // they read as the colour now
        holding.Add(area);
    }
    target.clearKnown = true;
    target.clearColour = colour;
    target.drawnSinceClear.Clear();
    if (colour == 0) {
        target.BlackFilled(filled, holding);
    }
}

// A 1:1 copy of one whole 32-bit surface onto another of its size, as a back buffer is shown.
// Where both are known to be one clear colour outside their drawn areas, the pixels outside
// those areas are equal already; within them only the pixels that differ are written and
// marked. Afterwards the destination knows what the source knew: they are the same pixels.
// Areas where both remember holding the very same draw are equal too and are not compared.
// Afterwards the destination also remembers what the source does.
void CopyWholeSurface(Surface& destination, const Surface& source) {
    DamageList areas(DirtyRect{0, 0, destination.width, destination.height});
    if (source.clearKnown && destination.clearKnown && source.clearColour == destination.clearColour) {
        areas = source.drawnSinceClear;
        areas.Add(destination.drawnSinceClear);
    }
    // Draws the source put off go from their pictures straight to the destination, unless it
    // holds them already; everything else is compared from the source's memory. A window
    // whose display shows pictures itself takes them over still put off, and keeps those it
    // put off already.
    source.xrgb.SettleClears();
    const bool carryDraws = ShownFromPictures(destination);
    if (carryDraws) {
        destination.xrgb.SettleClears();
    } else {
        destination.xrgb.Settle();
    }
    const auto heldByDestination = [&](const HeldPicture& entry) { return destination.xrgb.Holding(entry) != nullptr; };
    const HeldAreas handled = HeldAreasWhere(
        source.xrgb, [&](const HeldPicture& entry) { return entry.drawPending || heldByDestination(entry); });
    const bool streaming = ReadByDisplayServer(destination);
    // A draw the window put off that the source no longer holds is overwritten by the source's
    // pixels, not written first only to be compared and overwritten.
    const HeldAreas stale = carryDraws
                                ? HeldAreasWhere(destination.xrgb,
                                                 [&](const HeldPicture& entry) {
                                                     return entry.drawPending && source.xrgb.Holding(entry) == nullptr;
                                                 })
                                : HeldAreas{};
    const auto carried = [&](const HeldPicture& entry) { return entry.drawPending && !heldByDestination(entry); };
    // What memory holds under the draws to carry over, found before the stale ones are forgotten.
    std::array<MemoryUnder, XrgbPixels::MemoCapacity> carriedBeneath{};
    if (carryDraws) {
        for (const HeldPicture* entry = source.xrgb.heldBegin(); entry != source.xrgb.heldEnd(); ++entry) {
            if (carried(*entry)) {
                carriedBeneath[entry - source.xrgb.heldBegin()] = destination.MemoryColourUnder(entry->area);
            }
        }
        const std::uint32_t* from = source.xrgb.Unsettled();
        for (const DirtyRect& area : stale) {
            const MemoryUnder beneath = destination.MemoryColourUnder(area);
            destination.xrgb.PrepareCover(area);  // forgets the draw: the area is written whole below
            ForEachPieceOutside(area, handled.begin(), handled.end(), [&](const DirtyRect& piece) {
                // Most often the clear colour a moving picture leaves: filled, the source unread,
                // and only where the draw was not put off over memory of that colour already.
                if (const std::optional<std::uint32_t> colour = source.KnownColourOf(piece)) {
                    destination.MarkDirty(piece.left, piece.top, piece.right, piece.bottom);
                    const DirtyRect toWrite = beneath.colour == colour ? Intersection(piece, beneath.unknown) : piece;
                    if (!toWrite.Empty()) {
                        FillXrgbArea(destination, toWrite, *colour);
                    }
                    return;
                }
                CopyXrgbRowsFrom(destination, AxisSpan{piece.left, piece.left, piece.right - piece.left},
                                 AxisSpan{piece.top, piece.top, piece.bottom - piece.top}, from, source.width);
                destination.MarkDirty(piece.left, piece.top, piece.right, piece.bottom);
            });
        }
    }
    for (const HeldPicture* entry = source.xrgb.heldBegin(); entry != source.xrgb.heldEnd(); ++entry) {
        if (carried(*entry)) {
            const DirtyRect& area = entry->area;
            if (carryDraws) {
                HeldPicture draw = *entry;
                draw.beneath = carriedBeneath[entry - source.xrgb.heldBegin()];
                destination.xrgb.PrepareCover(area);
                destination.xrgb.Hold(draw, destination.width);
            } else {
                destination.xrgb.PrepareWrite(area);
                DrawHeld(*entry, area, destination.xrgb.Unsettled(), destination.xrgb.size(), destination.width,
                         streaming);
            }
            destination.MarkDirty(area.left, area.top, area.right, area.bottom);
        }
    }
    // What the stale draws covered was just written whole from the source: nothing to compare.
    std::array<DirtyRect, 2 * XrgbPixels::MemoCapacity> done{};
    const DirtyRect* doneEnd =
        std::copy(stale.begin(), stale.end(), std::copy(handled.begin(), handled.end(), done.begin()));
    const std::uint32_t* from = source.xrgb.Unsettled();
    for (const DirtyRect& area : areas) {
        // Areas may overlap; a second pass over the same pixels finds nothing left to change.
        ForEachPieceOutside(area, done.data(), doneEnd, [&](const DirtyRect& piece) {
            // Both known to show the same clear colour there (the corners of a box around a
            // picture's last and next place): nothing to compare.
            const std::optional<std::uint32_t> colour = source.KnownColourOf(piece);
            if (colour && colour == destination.KnownColourOf(piece)) {
                return;
            }
            CopyChangedRowsFrom(destination, AxisSpan{piece.left, piece.left, piece.right - piece.left},
                                AxisSpan{piece.top, piece.top, piece.bottom - piece.top}, from, source.width);
        });
    }
    destination.xrgb.TakeMemo(source.xrgb);
    destination.clearKnown = source.clearKnown;
    destination.clearColour = source.clearColour;
    destination.drawnSinceClear = source.drawnSinceClear;
}

// Destination pixels of one axis of a stretched copy that land inside both surfaces, each
// with the source pixel it samples (nearest neighbour, taken at the destination pixel's centre).
struct AxisMap {
    std::vector<int> destination;
    std::vector<int> source;
};

AxisMap MapAxis(Wide position, Wide length, Wide destinationSize, Wide sourcePosition, Wide sourceLength,
                Wide sourceSize) {
    bool mirrored = false;
    if (length < 0) {
        position += length;
        length = -length;
        mirrored = !mirrored;
    }
    if (sourceLength < 0) {
        sourcePosition += sourceLength;
        sourceLength = -sourceLength;
        mirrored = !mirrored;
    }
    AxisMap map;
    const Wide first = std::max(position, Wide{0});
    const Wide last = std::min(position + length, destinationSize);
    for (Wide pixel = first; pixel < last; ++pixel) {
        const Wide offset = pixel - position;
        Wide sample = ((2 * offset + 1) * sourceLength) / (2 * length);
        if (mirrored) {
            sample = sourceLength - 1 - sample;
        }
        const Wide sourcePixel = sourcePosition + sample;
        if (sourcePixel >= 0 && sourcePixel < sourceSize) {
            map.destination.push_back(static_cast<int>(pixel));
            map.source.push_back(static_cast<int>(sourcePixel));
        }
    }
    return map;
}

void CopyStretched(Surface& destination, int x, int y, int width, int height, const Surface& source, int sourceX,
                   int sourceY, int sourceWidth, int sourceHeight) {
    const AxisMap columns = MapAxis(x, width, destination.width, sourceX, sourceWidth, source.width);
    if (columns.destination.empty()) {
        return;
    }
    const AxisMap rows = MapAxis(y, height, destination.height, sourceY, sourceHeight, source.height);
    if (rows.destination.empty()) {
        return;
    }
    // Both maps run in increasing destination order.
    destination.MarkDirty(columns.destination.front(), rows.destination.front(), columns.destination.back() + 1,
                          rows.destination.back() + 1);
    PixelConverter converter(destination, source);
    for (std::size_t row = 0; row < rows.destination.size(); ++row) {
        for (std::size_t column = 0; column < columns.destination.size(); ++column) {
            converter.Copy(columns.destination[column], rows.destination[row], columns.source[column],
                           rows.source[row]);
        }
    }
}

}  // namespace

std::uint8_t NearestIndex(const std::array<std::uint32_t, 256>& palette, std::uint32_t xrgb) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256 && bestDistance > 0; ++i) {
        const int distance = ChannelDistance(palette[i], xrgb, 16) + ChannelDistance(palette[i], xrgb, 8) +
                             ChannelDistance(palette[i], xrgb, 0);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

void FillSurface(Surface& target, const RECT& rect, std::uint32_t xrgb) {
    if (!target.HoldsPixels()) {
        return;
    }
    const int left = static_cast<int>(std::max<Wide>(rect.left, 0));
    const int top = static_cast<int>(std::max<Wide>(rect.top, 0));
    const int right = static_cast<int>(std::min<Wide>(rect.right, target.width));
    const int bottom = static_cast<int>(std::min<Wide>(rect.bottom, target.height));
    if (left >= right || top >= bottom) {
        return;
    }
    if (target.bitsPerPixel == 32 && left == 0 && top == 0 && right == target.width && bottom == target.height) {
        ClearWholeSurface(target, xrgb & 0x00FFFFFFu);
        return;
    }
    if (target.bitsPerPixel == 8) {
        target.MarkDirty(left, top, right, bottom);
        const std::uint8_t index = NearestIndex(target.palette, xrgb & 0x00FFFFFFu);
        for (int row = top; row < bottom; ++row) {
            std::memset(&target.indices[At(target, left, row)], index, static_cast<std::size_t>(right - left));
        }
        return;
    }
    FillXrgbArea(target, DirtyRect{left, top, right, bottom}, xrgb & 0x00FFFFFFu);
}

void CopySurface(Surface& destination, int x, int y, int width, int height, const Surface& source, int sourceX,
                 int sourceY, int sourceWidth, int sourceHeight) {
    if (!destination.HoldsPixels() || !source.HoldsPixels() || width == 0 || height == 0 || sourceWidth == 0 ||
        sourceHeight == 0) {
        return;
    }
    if (&destination == &source) {
        // A copy within one surface reads what it has not yet overwritten.
        const Surface snapshot = source;
        CopySurface(destination, x, y, width, height, snapshot, sourceX, sourceY, sourceWidth, sourceHeight);
        return;
    }
    if (width == sourceWidth && height == sourceHeight && width > 0 && height > 0) {
        AxisSpan columns;
        AxisSpan rows;
        if (ClipAxis(x, width, destination.width, sourceX, source.width, columns) &&
            ClipAxis(y, height, destination.height, sourceY, source.height, rows)) {
            if (WholeXrgbRows(destination, columns, source)) {
                if (rows.destination == 0 && rows.source == 0 && rows.count == destination.height &&
                    rows.count == source.height) {
                    CopyWholeSurface(destination, source);
                } else {
                    CopyChangedRows(destination, columns, rows, source);
                }
                return;
            }
            // Before marking: it asks what was written lately.
            if (CopyOneToOne(destination, columns, rows, source)) {
                destination.MarkDirty(columns.destination, rows.destination, columns.destination + columns.count,
                                      rows.destination + rows.count);
            }
        }
        return;
    }
    CopyStretched(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight);
}

}  // namespace standin
