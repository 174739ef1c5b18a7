/*
 * Keeps the memo of an XRGB store: up to four entries, oldest first in held_[0..heldCount_), each
 * a picture drawn 1:1 into an area, perhaps with its clear or its draw put off. Pending clears are
 * done by filling with the one shared pendingColour_, and pending draws by DrawHeld from the
 * picture's kept indices and colours. Every path that drops an entry finishes what it owed first.
 * TakeMemo carries a memo across a copy of the whole store.
 */
#include "platform/linux/drawing/surface_pixels.h"

#include <algorithm>
#include <utility>

#include "platform/linux/drawing/pixel_kernels.h"

namespace standin {

namespace {

// An entry is made only inside the surface it was drawn on and the picture it was drawn from,
// and any change of size or store forgets the memo; this guards against that ever being broken.
bool FitsIn(const DirtyRect& part, std::size_t pixels, int width) {
    // Checking bottom x width against the store means the part's last row ends inside it: a
    // 100-wide store of 5000 pixels takes bottom 50 but not 51.
    return !part.Empty() && part.left >= 0 && part.top >= 0 && part.right <= width &&
           static_cast<std::size_t>(part.bottom) * static_cast<std::size_t>(width) <= pixels;
}

}  // namespace

void DrawHeld(const HeldPicture& entry, const DirtyRect& part, std::uint32_t* pixels, std::size_t count, int width,
              bool streaming) {
    if (entry.pictureIndices == nullptr || entry.pictureColours == nullptr || !FitsIn(part, count, width)) {
        return;
    }
    const std::vector<std::uint8_t>& indices = *entry.pictureIndices;
    // This is the picture column under part.left: sourceX 10, area.left 200 and part.left 205 give
    // column 15.
    const std::size_t firstColumn = static_cast<std::size_t>(entry.sourceX + (part.left - entry.area.left));
    const std::size_t lastRow = static_cast<std::size_t>(entry.sourceY + (part.bottom - 1 - entry.area.top));
    // The part's columns must lie within one picture row and its last row within the kept indices;
    // otherwise nothing is drawn.
    if (entry.pictureWidth <= 0 ||
        firstColumn + static_cast<std::size_t>(part.right - part.left) > static_cast<std::size_t>(entry.pictureWidth) ||
        (lastRow + 1) * static_cast<std::size_t>(entry.pictureWidth) > indices.size()) {
        return;
    }
    // Rows step by the surface width in the destination and by the picture width in the source.
    kernels::CopyIndexedRows(pixels + static_cast<std::size_t>(part.top) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(part.left),
                             static_cast<std::size_t>(width),
                             indices.data() +
                                 static_cast<std::size_t>(entry.sourceY + (part.top - entry.area.top)) *
                                     static_cast<std::size_t>(entry.pictureWidth) +
                                 firstColumn,
                             static_cast<std::size_t>(entry.pictureWidth), part.right - part.left,
                             part.bottom - part.top, entry.pictureColours->data(), streaming);
}

void XrgbPixels::SettleEntry(const HeldPicture& entry, const DirtyRect& part) const {
    if (entry.clearPending) {
        if (!FitsIn(part, pixels_.size(), width_)) {
            return;
        }
        for (int row = part.top; row < part.bottom; ++row) {
            kernels::FillRow(pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                                 static_cast<std::size_t>(part.left),
                             part.right - part.left, pendingColour_);
        }
    } else if (entry.drawPending) {
        DrawHeld(entry, part, pixels_.data(), pixels_.size(), width_, false);
        // beneath is reset only when the entry is a slot of this memo, found by its address, since
        // the entry arrives const.
        if (&entry >= held_.data() && &entry < held_.data() + heldCount_) {
            held_[static_cast<std::size_t>(&entry - held_.data())].beneath = {};
        }
    }
}

void XrgbPixels::Drop(int at) const {
    // Later entries move down one slot, keeping oldest-first order. The freed slot is reset so it
    // no longer shares the picture's indices and colours.
    std::move(held_.begin() + at + 1, held_.begin() + heldCount_, held_.begin() + at);
    --heldCount_;
    held_[heldCount_] = HeldPicture{};
}

void XrgbPixels::Settle() const {
    // Walking from the end keeps Drop's shift from moving an entry not yet visited.
    for (int at = heldCount_ - 1; at >= 0; --at) {
        HeldPicture& entry = held_[at];
        if (entry.clearPending || entry.drawPending) {
            SettleEntry(entry, entry.area);
        }
        if (entry.clearPending) {
            Drop(at);  // the picture is wiped: the entry no longer says what is there
        } else {
            // A settled draw now lies in memory, so the entry stays as a known picture there.
            entry.drawPending = false;
            entry.beneath = {};
        }
    }
}

void XrgbPixels::SettleClears() const {
    for (int at = heldCount_ - 1; at >= 0; --at) {
        if (held_[at].clearPending) {
            SettleEntry(held_[at], held_[at].area);
            Drop(at);
        }
    }
}

// Each overlapping entry is finished over its whole area, not just the overlap, because once it is
// dropped nothing would finish the rest.
void XrgbPixels::PrepareWrite(const DirtyRect& area) {
    for (int at = heldCount_ - 1; at >= 0; --at) {
        if (Overlap(held_[at].area, area)) {
            SettleEntry(held_[at], held_[at].area);
            Drop(at);
        }
    }
}

void XrgbPixels::PrepareCover(const DirtyRect& area) {
    for (int at = heldCount_ - 1; at >= 0; --at) {
        if (Overlap(held_[at].area, area)) {
            const HeldPicture& entry = held_[at];
            // Only the pieces outside `area` are finished; the coming draw covers the rest.
            ForEachPieceOutside(entry.area, &area, &area + 1,
                                [&](const DirtyRect& piece) { SettleEntry(entry, piece); });
            Drop(at);
        }
    }
}

HeldPicture* XrgbPixels::Holding(const HeldPicture& draw) {
    return const_cast<HeldPicture*>(std::as_const(*this).Holding(draw));
}

const HeldPicture* XrgbPixels::Holding(const HeldPicture& draw) const {
    for (int at = 0; at < heldCount_; ++at) {
        if (held_[at].SameDraw(draw)) {
            return &held_[at];
        }
    }
    return nullptr;
}

void XrgbPixels::Hold(const HeldPicture& draw, int width) {
    // Entry areas are measured in rows of the old width_, so they are finished with it before the
    // new width is stored.
    if (heldCount_ > 0 && width != width_) {
        Settle();
        heldCount_ = 0;
    }
    width_ = width;
    PrepareCover(draw.area);  // the draw covers it
    // With all four slots used, the oldest entry is finished and evicted, and the new draw goes in
    // the last slot.
    if (heldCount_ == MemoCapacity) {
        SettleEntry(held_[0], held_[0].area);  // the oldest makes room
        Drop(0);
    }
    held_[heldCount_] = draw;
    held_[heldCount_].clearPending = false;
    // A draw already in memory needs no copy of the picture, so its shared indices and colours are
    // released.
    if (!draw.drawPending) {
        held_[heldCount_].beneath = {};
        held_[heldCount_].pictureIndices.reset();
        held_[heldCount_].pictureColours.reset();
    }
    ++heldCount_;
}

void XrgbPixels::PutOffClear(std::uint32_t colour) {
    pendingColour_ = colour;  // clears put off before read as this colour now too
    for (int at = 0; at < heldCount_; ++at) {
        held_[at].clearPending = true;
    }
}

void XrgbPixels::TakeMemo(const XrgbPixels& from) {
    // from's clears are done first, so each of its entries describes memory or a draw still put
    // off.
    from.SettleClears();
    std::array<HeldPicture, MemoCapacity> taken{};
    for (int at = 0; at < from.heldCount_; ++at) {
        const HeldPicture* mine = std::as_const(*this).Holding(from.held_[at]);
        // This surface's own entry is kept only where it still owes the same draw; otherwise
        // from's entry is taken as lying in memory.
        if (mine != nullptr && mine->clearPending) {
            mine = nullptr;  // cleared here: what the copy wrote lies in memory
        }
        // A draw this surface put off stays put off; the rest lie in memory here.
        taken[at] = mine != nullptr ? *mine : from.held_[at];
        if (mine == nullptr || !mine->drawPending) {
            taken[at].drawPending = false;
            taken[at].beneath = {};
            taken[at].pictureIndices.reset();
            taken[at].pictureColours.reset();
        }
    }
    // What else this memo held must be in memory before it is forgotten.
    for (int at = 0; at < heldCount_; ++at) {
        const HeldPicture& entry = held_[at];
        if (from.Holding(entry) == nullptr && (entry.clearPending || entry.drawPending)) {
            SettleEntry(entry, entry.area);
        }
    }
    width_ = from.width_;
    heldCount_ = from.heldCount_;
    held_ = std::move(taken);
}

}  // namespace standin
