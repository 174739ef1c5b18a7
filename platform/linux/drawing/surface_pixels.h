// The pixel stores of a surface, each of which sees every access made to it. A back buffer
// that gets the same banner drawn, shown and cleared on every frame can then keep the banner
// in memory across the clear and skip drawing, comparing and clearing it again, because
// nothing can read or write those pixels without the store knowing: reading settles what was
// put off, writing also forgets what the store remembered. A pointer or reference obtained
// through these accessors is good until the next drawing call on the surface.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/linux/drawing/damage_list.h"
#include "platform/linux/drawing/pixel_allocator.h"

namespace standin {

// Which 8-bit picture, in which state: the identity of its pixel store and the count of
// writes made to it and to its colour table. A copy of a picture is another picture.
class PictureIdentity {
public:
    PictureIdentity() = default;
    PictureIdentity(const PictureIdentity&) {}
    PictureIdentity& operator=(const PictureIdentity&) {
        token_.reset();
        return *this;
    }
    PictureIdentity(PictureIdentity&&) noexcept = default;
    PictureIdentity& operator=(PictureIdentity&&) noexcept = default;

    // A handle that stays unique while anyone holds it, even after the picture is gone.
    std::weak_ptr<const void> Token() const {
        if (token_ == nullptr) {
            token_ = std::make_shared<char>();
        }
        return token_;
    }

private:
    mutable std::shared_ptr<const char> token_;
};

// A container whose every mutable access counts as a write: the generation moves on. Copies
// share the items until one of them writes, so a surface that put off drawing a picture can
// keep the picture's pixels as they were without copying them.
template <class Container>
class Versioned {
public:
    using value_type = typename Container::value_type;
    using size_type = typename Container::size_type;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;

    Versioned() = default;
    Versioned(Container items) : items_(std::make_shared<Container>(std::move(items))) {}  // NOLINT: the container
    Versioned& operator=(Container items) {
        items_ = std::make_shared<Container>(std::move(items));
        ++generation_;
        return *this;
    }
    Versioned(const Versioned&) = default;
    Versioned& operator=(const Versioned& other) {
        items_ = other.items_;
        ++generation_;
        return *this;
    }
    Versioned(Versioned&& other) : items_(std::exchange(other.items_, std::make_shared<Container>())) {
        generation_ = other.generation_++;
    }
    Versioned& operator=(Versioned&& other) {
        items_ = std::exchange(other.items_, std::make_shared<Container>());
        generation_ = std::max(generation_, other.generation_++) + 1;
        return *this;
    }

    const Container& Get() const { return *items_; }
    operator const Container&() const { return *items_; }  // NOLINT: reads as the container
    // The items as they are now, unchanged by any later write.
    std::shared_ptr<const Container> Snapshot() const { return items_; }
    size_type size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    const value_type& operator[](size_type at) const { return (*items_)[at]; }
    const value_type* data() const { return items_->data(); }
    const_iterator begin() const { return items_->begin(); }
    const_iterator end() const { return items_->end(); }

    Container& Mutable() {
        ++generation_;
        if (items_.use_count() > 1) {
            items_ = std::make_shared<Container>(*items_);
        }
        return *items_;
    }
    value_type& operator[](size_type at) { return Mutable()[at]; }
    value_type* data() { return Mutable().data(); }
    iterator begin() { return Mutable().begin(); }
    iterator end() { return Mutable().end(); }
    template <class... Args>
    void assign(Args&&... args) {
        Mutable().assign(std::forward<Args>(args)...);
    }
    void resize(size_type count) { Mutable().resize(count); }

    std::uint64_t generation() const { return generation_; }

    friend bool operator==(const Versioned& a, const Versioned& b) { return *a.items_ == *b.items_; }
    friend bool operator==(const Versioned& a, const Container& b) { return *a.items_ == b; }

private:
    std::shared_ptr<Container> items_ = std::make_shared<Container>();
    std::uint64_t generation_ = 0;
};

// What memory holds under an area: `colour` all over it but perhaps within `unknown` (a box
// inside the area, empty when nothing is in doubt); nothing is known without a colour.
struct MemoryUnder {
    std::optional<std::uint32_t> colour;
    DirtyRect unknown;
};

// That an area of a 32-bit surface holds an 8-bit picture's pixels drawn 1:1: pixel (x, y) of
// `area` is the picture's colour of (sourceX + x - area.left, sourceY + y - area.top), as the
// picture stood at `generation`.
struct HeldPicture {
    std::weak_ptr<const void> picture;
    std::uint64_t generation = 0;
    DirtyRect area;
    int sourceX = 0;
    int sourceY = 0;
    // The area was cleared since: it reads as the store's pending colour, while the picture
    // may still lie in memory for a draw that puts it back.
    bool clearPending = false;
    // The draw itself was put off: memory there holds anything, and the picture's pixels and
    // colours as they were are kept here until it is done.
    bool drawPending = false;
    // While the draw is put off: what memory holds under the area. A draw taken back where it
    // was never written then leaves nothing to write where that is known.
    MemoryUnder beneath;
    std::shared_ptr<const std::vector<std::uint8_t>> pictureIndices;
    std::shared_ptr<const std::array<std::uint32_t, 256>> pictureColours;  // fourth byte cleared
    int pictureWidth = 0;

    bool SameDraw(const HeldPicture& other) const {
        return !picture.owner_before(other.picture) && !other.picture.owner_before(picture) &&
               generation == other.generation && area == other.area && sourceX == other.sourceX &&
               sourceY == other.sourceY;
    }
};

// Draws `part` of a held entry's area from the picture it keeps (drawPending) into `pixels`, a
// surface `width` wide of `count` pixels; streaming stores for memory another process reads.
void DrawHeld(const HeldPicture& entry, const DirtyRect& part, std::uint32_t* pixels, std::size_t count, int width,
              bool streaming);

// 32-bit pixels, top row first, with a small memo of the pictures they hold and of clears and
// draws put off over them. Reading through the public accessors does everything put off;
// writing through them also forgets the memo. Only copies and fills (blit.cpp), which keep the
// memo right themselves, use the Unsettled accessors.
class XrgbPixels {
public:
    static constexpr int MemoCapacity = 4;

    using value_type = std::uint32_t;
    using size_type = std::size_t;
    using iterator = std::uint32_t*;
    using const_iterator = const std::uint32_t*;

    XrgbPixels() = default;
    XrgbPixels(PixelVector pixels) : pixels_(std::move(pixels)) {}  // NOLINT: stands in for the vector
    XrgbPixels& operator=(PixelVector pixels) {
        pixels_ = std::move(pixels);
        heldCount_ = 0;
        return *this;
    }
    XrgbPixels& operator=(std::initializer_list<std::uint32_t> pixels) {
        return *this = PixelVector(pixels, pixels_.get_allocator());
    }

    // Reading.
    const PixelVector& Get() const {
        Settle();
        return pixels_;
    }
    operator const PixelVector&() const { return Get(); }  // NOLINT: reads as the vector
    size_type size() const { return pixels_.size(); }
    bool empty() const { return pixels_.empty(); }
    const std::uint32_t& operator[](size_type at) const { return Get()[at]; }
    const std::uint32_t* data() const { return Get().data(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + pixels_.size(); }
    PixelAllocator<std::uint32_t> get_allocator() const { return pixels_.get_allocator(); }

    // Writing.
    PixelVector& Mutable() {
        Settle();
        heldCount_ = 0;
        return pixels_;
    }
    std::uint32_t& operator[](size_type at) { return Mutable()[at]; }
    std::uint32_t* data() { return Mutable().data(); }
    iterator begin() { return data(); }
    iterator end() { return data() + pixels_.size(); }
    void resize(size_type count) { Mutable().resize(count); }

    friend bool operator==(const XrgbPixels& a, const XrgbPixels& b) { return a.Get() == b.Get(); }
    friend bool operator==(const XrgbPixels& a, const PixelVector& b) { return a.Get() == b; }

    // For copies and fills only. The pixels as they lie in memory, nothing put off done.
    std::uint32_t* Unsettled() { return pixels_.data(); }
    const std::uint32_t* Unsettled() const { return pixels_.data(); }
    // Before writing `area` unsettled: what was put off over it is done and what the memo held
    // there is forgotten.
    void PrepareWrite(const DirtyRect& area);
    // Does every clear and draw put off; what the memo holds stays known.
    void Settle() const;
    // Does only the clears put off, leaving draws put off for a copy that takes them from the
    // pictures straight to where they are shown.
    void SettleClears() const;
    // The memo's entry for exactly this draw, or null.
    HeldPicture* Holding(const HeldPicture& draw);
    const HeldPicture* Holding(const HeldPicture& draw) const;
    // After drawing `draw` unsettled (PrepareWrite first), or instead of drawing it when it
    // carries drawPending and the picture (PrepareCover first): remembers it.
    void Hold(const HeldPicture& draw, int width);
    // Before a draw put off over `area`: what lies around it is made right, what the memo held
    // there is forgotten. Memory inside `area` may be left as it is.
    void PrepareCover(const DirtyRect& area);
    // A fill of the whole surface with `colour`: instead of wiping the pictures the memo holds,
    // puts their clear off. Their areas (heldBegin..heldEnd, never overlapping) need no fill.
    void PutOffClear(std::uint32_t colour);
    // Does what was put off over `part` of one entry's area now; memory under a draw that
    // stays put off is no longer known.
    void SettleEntry(const HeldPicture& entry, const DirtyRect& part) const;
    // Takes on the memo of a surface of the same size whose pixels (with the draws it put off)
    // these now are.
    void TakeMemo(const XrgbPixels& from);
    const HeldPicture* heldBegin() const { return held_.data(); }
    const HeldPicture* heldEnd() const { return held_.data() + heldCount_; }

private:
    void Drop(int at) const;

    mutable PixelVector pixels_;
    mutable std::array<HeldPicture, MemoCapacity> held_{};
    mutable int heldCount_ = 0;
    int width_ = 0;  // of the surface when the memo was last written
    std::uint32_t pendingColour_ = 0;
};

// How a display that shows pictures itself (PixelStore::ShowsPictures) brings `areas` of a
// window to the screen without writing what was put off: the pieces memory holds right go to
// `fromMemory(piece)`, and the parts of draws put off to `fromPicture(copy, entry, part)`, where
// `copy` is what `copyOf(entry)` gave: the display's copy of the picture, or a value that tests
// false when it has none, and then the draw is written into memory first and goes from there.
// Clears put off are done first.
template <class CopyOf, class FromMemory, class FromPicture>
void SendShown(const XrgbPixels& pixels, const DamageList& areas, CopyOf&& copyOf, FromMemory&& fromMemory,
               FromPicture&& fromPicture) {
    using Copy = decltype(copyOf(std::declval<const HeldPicture&>()));
    pixels.SettleClears();
    std::array<const HeldPicture*, XrgbPixels::MemoCapacity> shown{};
    std::array<Copy, XrgbPixels::MemoCapacity> copies{};
    std::array<DirtyRect, XrgbPixels::MemoCapacity> holes{};
    int count = 0;
    for (const HeldPicture* entry = pixels.heldBegin(); entry != pixels.heldEnd(); ++entry) {
        if (!entry->drawPending || std::none_of(areas.begin(), areas.end(),
                                                [&](const DirtyRect& area) { return Overlap(area, entry->area); })) {
            continue;  // in memory, or shown already
        }
        if (Copy copy = copyOf(*entry)) {
            shown[count] = entry;
            copies[count] = copy;
            holes[count] = entry->area;
            ++count;
        } else {
            pixels.SettleEntry(*entry, entry->area);
        }
    }
    for (const DirtyRect& area : areas) {
        ForEachPieceOutside(area, holes.data(), holes.data() + count, fromMemory);
        for (int at = 0; at < count; ++at) {
            const DirtyRect part = Intersection(area, holes[at]);
            if (!part.Empty()) {
                fromPicture(copies[at], *shown[at], part);
            }
        }
    }
}

}  // namespace standin
