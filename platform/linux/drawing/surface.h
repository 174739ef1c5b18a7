// A block of pixels that the stand-in draws on: window surfaces and compatible bitmaps are
// 32-bit XRGB (X = 0), loaded pictures keep their 8-bit indices and colour table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/linux/drawing/damage_list.h"

namespace standin {

// Where a window's pixels are kept when a display can share memory with whoever shows them:
// the pixels drawn are then the very bytes shown, and presenting copies nothing.
class PixelStore {
public:
    virtual ~PixelStore() = default;
    // Zeroed room for `count` pixels, or null when this store cannot give it (the heap does).
    virtual std::uint32_t* Allocate(std::size_t count) = 0;
    // Takes back what Allocate gave; false for memory it never gave.
    virtual bool Release(std::uint32_t* pixels) = 0;
};

// Pixel memory from a store, else zeroed heap memory whose pages are only taken when first
// written (a black surface costs no memory until drawn on). Elements made without a value keep
// the zero they were allocated with; a copy of a surface's pixels goes to the heap.
template <class T>
class PixelAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    PixelAllocator() = default;
    explicit PixelAllocator(std::shared_ptr<PixelStore> store) : store_(std::move(store)) {}
    template <class U>
    PixelAllocator(const PixelAllocator<U>& other) : store_(other.store()) {}  // NOLINT: rebinding

    T* allocate(std::size_t count) {
        if (store_ != nullptr && sizeof(T) == sizeof(std::uint32_t)) {
            if (std::uint32_t* shared = store_->Allocate(count)) {
                return reinterpret_cast<T*>(shared);
            }
        }
        void* memory = std::calloc(count == 0 ? 1 : count, sizeof(T));
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, std::size_t /*count*/) {
        if (store_ == nullptr || !store_->Release(reinterpret_cast<std::uint32_t*>(pointer))) {
            std::free(pointer);
        }
    }
    template <class U>
    void construct(U* at) {
        ::new (static_cast<void*>(at)) U;  // already zero: writing it again would take the page
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    PixelAllocator select_on_container_copy_construction() const { return PixelAllocator(); }

    const std::shared_ptr<PixelStore>& store() const { return store_; }
    template <class U>
    bool operator==(const PixelAllocator<U>& other) const {
        return store_ == other.store();
    }

private:
    std::shared_ptr<PixelStore> store_;
};

using PixelVector = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

struct Surface {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;                     // 32 or 8
    PixelVector xrgb;                          // 32-bit pixels, top row first, width per row
    std::vector<std::uint8_t> indices;         // 8-bit pixels, top row first, width per row
    std::array<std::uint32_t, 256> palette{};  // XRGB colours of the 8-bit indices

    // Filled with black, in `store` when one is given.
    static Surface MakeXrgb(int width, int height, std::shared_ptr<PixelStore> store = nullptr);
    static Surface MakeIndexed(int width, int height, const std::array<std::uint32_t, 256>& palette);
    void Resize(int newWidth, int newHeight);     // 32-bit only; keeps the overlapping pixels
    std::uint32_t PixelXrgb(int x, int y) const;  // colour at (x, y) whatever the depth
    // Whether the pixel store is as large as the size says (false for an unknown depth): what
    // every drawing function checks before it indexes rows.
    bool HoldsPixels() const;

    // What was drawn since a display last took it, so that a real display pushes only the
    // changed parts to the screen. Every drawing operation adds its area (a copy of whole
    // rows only the pixels it changed).
    DamageList dirty;
    void MarkDirty(int left, int top, int right, int bottom);  // clipped to the surface
    DamageList TakeDirty();                                    // and start afresh

    // The last few areas marked, newest first: pixels written this lately are likely still in
    // the cache, which decides how a copy onto a large surface writes them.
    std::array<DirtyRect, 4> recentWrites{};
    bool WrittenLately(const DirtyRect& area) const;

    // What fills and copies of the whole surface may rely on: every pixel outside
    // `drawnSinceClear` is `clearColour`. A fill of the whole surface establishes it and every
    // MarkDirty adds to the areas, so a back buffer that is cleared, drawn on and shown every
    // frame touches only what was drawn, not the whole screen. Anything that writes pixels
    // without marking them must call Forget() first.
    bool clearKnown = false;
    std::uint32_t clearColour = 0;
    DamageList drawnSinceClear;
    void Forget() { clearKnown = false; }

    // After a black fill of the whole surface every pixel is zero but for `filled`, just
    // cleared. Pages holding only zeros can go back to the system, which hands out zeroed pages
    // again when they are next written. That is done for large surfaces in private memory (a
    // back buffer), only once the areas filled since the last time add up to an eighth of the
    // surface (so that a tick pays nothing for it), and only for pages none of them touched.
    void BlackFilled(const DamageList& filled);
    DamageList writtenSinceGiveBack;
    std::int64_t writtenPixelsSinceGiveBack = 0;
    // For a new surface nothing wrote to yet: it is black, so the first fill or copy touches
    // only what was drawn, and pixels never drawn take no memory.
    void KnownBlack() {
        clearKnown = true;
        clearColour = 0;
        drawnSinceClear.Clear();
    }
};

}  // namespace standin
