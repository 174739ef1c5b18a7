// Memory for a surface's 32-bit pixels: a display's shared store, else lazily taken heap pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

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
    // Whether whoever shows these pixels can show an 8-bit picture drawn 1:1 from a copy of the
    // picture it keeps. Such a draw may then wait, unwritten, in the surface's memo until
    // something here reads or writes the area: a picture moved across the screen every tick
    // is then converted and written once, not once a tick.
    virtual bool ShowsPictures() const { return false; }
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

}  // namespace standin
