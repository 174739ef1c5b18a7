#include "platform/linux/drawing/surface_pixels.h"

#include <algorithm>

#include "platform/linux/drawing/pixel_kernels.h"

namespace standin {

namespace {

bool Overlap(const DirtyRect& a, const DirtyRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void XrgbPixels::SettleEntry(HeldPicture& entry) const {
    if (!entry.clearPending) {
        return;
    }
    entry.clearPending = false;
    const DirtyRect& area = entry.area;
    const std::size_t width = static_cast<std::size_t>(width_);
    // An entry is made only inside the surface it was drawn on, and any change of size or
    // store forgets the memo; the check guards against that ever being broken.
    if (area.Empty() || area.left < 0 || area.top < 0 || area.right > width_ ||
        static_cast<std::size_t>(area.bottom) * width > pixels_.size()) {
        return;
    }
    for (int row = area.top; row < area.bottom; ++row) {
        kernels::FillRow(pixels_.data() + static_cast<std::size_t>(row) * width + static_cast<std::size_t>(area.left),
                         area.right - area.left, pendingColour_);
    }
}

void XrgbPixels::Drop(int at) const {
    std::move(held_.begin() + at + 1, held_.begin() + heldCount_, held_.begin() + at);
    --heldCount_;
    held_[heldCount_] = HeldPicture{};
}

void XrgbPixels::Settle() const {
    for (int at = heldCount_ - 1; at >= 0; --at) {
        if (held_[at].clearPending) {
            SettleEntry(held_[at]);
            Drop(at);  // the picture is wiped: the entry no longer says what is there
        }
    }
}

void XrgbPixels::PrepareWrite(const DirtyRect& area) {
    for (int at = heldCount_ - 1; at >= 0; --at) {
        if (Overlap(held_[at].area, area)) {
            SettleEntry(held_[at]);
            Drop(at);
        }
    }
}

HeldPicture* XrgbPixels::Holding(const HeldPicture& draw) {
    for (int at = 0; at < heldCount_; ++at) {
        if (held_[at].SameDraw(draw)) {
            return &held_[at];
        }
    }
    return nullptr;
}

void XrgbPixels::Hold(const HeldPicture& draw, int width) {
    if (heldCount_ > 0 && width != width_) {
        Settle();
        heldCount_ = 0;
    }
    width_ = width;
    PrepareWrite(draw.area);  // nothing there still holds: the draw covered it
    if (heldCount_ == MemoCapacity) {
        SettleEntry(held_[0]);  // the oldest makes room
        Drop(0);
    }
    held_[heldCount_] = draw;
    held_[heldCount_].clearPending = false;
    ++heldCount_;
}

void XrgbPixels::PutOffClear(std::uint32_t colour) {
    pendingColour_ = colour;  // clears put off before read as this colour now too
    for (int at = 0; at < heldCount_; ++at) {
        held_[at].clearPending = true;
    }
}

void XrgbPixels::TakeMemo(const XrgbPixels& from) {
    Settle();
    from.Settle();
    width_ = from.width_;
    heldCount_ = from.heldCount_;
    std::copy(from.held_.begin(), from.held_.end(), held_.begin());
}

}  // namespace standin
