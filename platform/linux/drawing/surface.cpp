#include "platform/linux/drawing/surface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace standin {

namespace {

// Sizes below zero make no sense for a block of pixels; they become empty rather than
// turning into huge unsigned counts.
int NonNegative(int value) {
    return value < 0 ? 0 : value;
}

std::size_t PixelCount(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

Surface Surface::MakeXrgb(int width, int height, std::shared_ptr<PixelStore> store) {
    Surface surface;
    surface.width = NonNegative(width);
    surface.height = NonNegative(height);
    surface.bitsPerPixel = 32;
    surface.xrgb =
        PixelVector(PixelCount(surface.width, surface.height), PixelAllocator<std::uint32_t>(std::move(store)));
    return surface;
}

Surface Surface::MakeIndexed(int width, int height, const std::array<std::uint32_t, 256>& palette) {
    Surface surface;
    surface.width = NonNegative(width);
    surface.height = NonNegative(height);
    surface.bitsPerPixel = 8;
    surface.indices.assign(PixelCount(surface.width, surface.height), 0);
    surface.palette = palette;
    return surface;
}

void Surface::Resize(int newWidth, int newHeight) {
    if (bitsPerPixel != 32) {
        return;
    }
    newWidth = NonNegative(newWidth);
    newHeight = NonNegative(newHeight);
    if (newWidth == width && newHeight == height) {
        return;
    }
    PixelVector resized(PixelCount(newWidth, newHeight), xrgb.get_allocator());
    const int keepWidth = std::min(width, newWidth);
    const int keepHeight = std::min(height, newHeight);
    // A side of 0 keeps nothing (and an empty side's pixels may be no memory at all).
    for (int row = 0; keepWidth > 0 && row < keepHeight; ++row) {
        std::memcpy(resized.data() + PixelCount(row, newWidth), xrgb.data() + PixelCount(row, width),
                    static_cast<std::size_t>(keepWidth) * sizeof(std::uint32_t));
    }
    xrgb = std::move(resized);
    width = newWidth;
    height = newHeight;
    dirty = DamageList(DirtyRect{0, 0, width, height});
    Forget();
}

void Surface::MarkDirty(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    if (right <= left || bottom <= top) {
        return;
    }
    const DirtyRect area{left, top, right, bottom};
    dirty.Add(area);
    drawnSinceClear.Add(area);
    std::copy_backward(recentWrites.begin(), recentWrites.end() - 1, recentWrites.end());
    recentWrites.front() = area;
}

std::optional<std::uint32_t> Surface::KnownColourOf(const DirtyRect& area) const {
    if (!clearKnown || std::any_of(drawnSinceClear.begin(), drawnSinceClear.end(),
                                   [&](const DirtyRect& drawn) { return Overlap(drawn, area); })) {
        return std::nullopt;
    }
    return clearColour;
}

MemoryUnder Surface::MemoryColourUnder(const DirtyRect& area) const {
    if (!clearKnown) {
        return {};
    }
    MemoryUnder under{clearColour, DirtyRect{}};
    std::array<DirtyRect, XrgbPixels::MemoCapacity> putOff{};
    int count = 0;
    for (const HeldPicture* entry = xrgb.heldBegin(); entry != xrgb.heldEnd(); ++entry) {
        if (!Overlap(entry->area, area)) {
            continue;
        }
        const bool overMemoryOfIt = entry->drawPending && !entry->clearPending && entry->beneath.colour == clearColour;
        // Elsewhere memory there holds a picture, or what is not known.
        under.unknown = Union(under.unknown, Intersection(area, overMemoryOfIt ? entry->beneath.unknown : entry->area));
        putOff[count++] = entry->area;
    }
    // Outside the memo's entries memory holds what the surface shows.
    ForEachPieceOutside(area, putOff.data(), putOff.data() + count, [&](const DirtyRect& piece) {
        if (!KnownColourOf(piece)) {
            under.unknown = Union(under.unknown, piece);
        }
    });
    return under;
}

bool Surface::WrittenLately(const DirtyRect& area) const {
    return std::any_of(recentWrites.begin(), recentWrites.end(),
                       [&](const DirtyRect& written) { return Overlap(written, area); });
}

DamageList Surface::TakeDirty() {
    DamageList taken = dirty;
    dirty.Clear();
    return taken;
}

namespace {

// Below this a surface is not worth the trouble: at 1920 x 1080 (8 MB) a whole surface is
// small beside what the program holds anyway.
constexpr std::size_t GiveBackSurfaceBytes = std::size_t{16} << 20;

std::size_t PageBytes() {
    static const std::size_t bytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return bytes;
}

std::int64_t AreaOf(const DamageList& list) {
    std::int64_t pixels = 0;
    for (const DirtyRect& area : list) {
        pixels += static_cast<std::int64_t>(area.right - area.left) * (area.bottom - area.top);
    }
    return pixels;
}

}  // namespace

void Surface::BlackFilled(const DamageList& filled, const DamageList& holding) {
    const std::size_t bytes = xrgb.size() * sizeof(std::uint32_t);
    if (bitsPerPixel != 32 || bytes < GiveBackSurfaceBytes || xrgb.get_allocator().store() != nullptr) {
        return;  // memory a store gave is shared with a display: not ours to give back
    }
    // Pictures whose clear was put off count as cleared: they are what a frame draws, and
    // without them a buffer that puts everything off would never give anything back.
    writtenSinceGiveBack.Add(filled);
    writtenPixelsSinceGiveBack += AreaOf(filled) + AreaOf(holding);
    if (writtenPixelsSinceGiveBack < static_cast<std::int64_t>(xrgb.size() / 8)) {
        return;
    }
    // Pages written on since the last time stay: a picture drawn all over the surface (Random
    // Blit's frames) comes back to them, and giving them back would cost a fault per row of
    // every next picture. Pages a moving picture left behind a while ago go.
    DamageList keep = writtenSinceGiveBack;
    keep.Add(holding);
    writtenSinceGiveBack.Clear();
    writtenPixelsSinceGiveBack = 0;
    // Whole pages inside the pixels only: the allocator's own records sit just outside them.
    const std::uintptr_t page = PageBytes();
    const auto start = reinterpret_cast<std::uintptr_t>(xrgb.Unsettled());
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    // Each kept area as the pages from its first pixel to its last: the rows' pages between
    // them that it never wrote take no memory anyway.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> kept;
    for (const DirtyRect& area : keep) {
        const std::size_t from = static_cast<std::size_t>(area.top) * width + area.left;
        const std::size_t to = static_cast<std::size_t>(area.bottom - 1) * width + area.right;
        kept.emplace_back((start + from * sizeof(std::uint32_t)) / page * page,
                          (start + to * sizeof(std::uint32_t) + page - 1) / page * page);
    }
    std::sort(kept.begin(), kept.end());
    kept.emplace_back(end, end);
    // Huge pages would bring back a whole 2 MB block for one picture's row.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_NOHUGEPAGE);
    std::uintptr_t at = first;
    for (const auto& [keptFrom, keptTo] : kept) {
        if (keptFrom > at && at < end) {
            // Private memory given back reads as zero again, which is what every pixel here is.
            madvise(reinterpret_cast<void*>(at), std::min(keptFrom, end) - at, MADV_DONTNEED);
        }
        at = std::max(at, keptTo);
    }
}

bool Surface::HoldsPixels() const {
    const std::size_t pixels = PixelCount(NonNegative(width), NonNegative(height));
    if (bitsPerPixel == 8) {
        return indices.size() >= pixels;
    }
    return bitsPerPixel == 32 && xrgb.size() >= pixels;
}

std::uint32_t Surface::PixelXrgb(int x, int y) const {
    // Outside the surface there is no colour; black keeps callers that probe edges simple.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    const std::size_t at = PixelCount(y, width) + static_cast<std::size_t>(x);
    if (bitsPerPixel == 8) {
        return at < indices.size() ? palette[indices[at]] & 0x00FFFFFFu : 0;
    }
    return at < xrgb.size() ? xrgb[at] : 0;
}

}  // namespace standin
