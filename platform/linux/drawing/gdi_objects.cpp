// The drawing objects behind HDC, HBITMAP and HBRUSH handles, and the platform functions
// that make, select, draw with and free them. Every call validates its handles against one
// process-wide table, so a stale, forged or wrong-kind handle fails the way the platform
// reports failure instead of touching memory.
#include "platform/linux/drawing/gdi_objects.h"

#include <cstring>
#include <deque>
#include <new>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/linux/drawing/blit.h"
#include "platform/linux/drawing/drawing_state.h"

namespace standin {

namespace {

constexpr int MaxBitmapSide = 16384;
constexpr std::int64_t MaxBitmapBytes = std::int64_t{256} * 1024 * 1024;

struct DcObject {
    std::shared_ptr<Surface> windowPixels;  // set for a window's surface, null for a memory surface
    HGDIOBJ bitmap = nullptr;               // memory surfaces: the selected picture
    HGDIOBJ brush = nullptr;
};

struct BitmapObject {
    std::shared_ptr<Surface> pixels;
    HGDIOBJ selectedInto = nullptr;  // a picture is selected into at most one surface at a time
};

struct BrushObject {
    std::optional<std::uint32_t> xrgb;  // empty for the hollow brush
};

using GdiObject = std::variant<DcObject, BitmapObject, BrushObject>;

// Handles are the slot's number plus one in the low 16 bits and the slot's generation in the
// next 15, so a handle freed and its slot reused does not come back to life.
class HandleTable {
public:
    HGDIOBJ Add(GdiObject object, bool stock = false) {
        std::size_t index;
        if (!freeSlots_.empty()) {
            index = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            if (slots_.size() >= MaxSlots) {
                return nullptr;
            }
            index = slots_.size();
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.live = true;
        slot.stock = stock;
        slot.object = std::move(object);
        return Encode(index, slot.generation);
    }

    template <typename T>
    T* Find(const void* handle) {
        Slot* slot = Resolve(handle);
        return slot ? std::get_if<T>(&slot->object) : nullptr;
    }

    bool IsStock(const void* handle) {
        Slot* slot = Resolve(handle);
        return slot && slot->stock;
    }

    bool Contains(const void* handle) { return Resolve(handle) != nullptr; }

    void Remove(const void* handle) {
        Slot* slot = Resolve(handle);
        if (!slot || slot->stock) {
            return;
        }
        slot->live = false;
        slot->object = BrushObject{};
        slot->generation = slot->generation == MaxGeneration ? 1 : slot->generation + 1;
        freeSlots_.push_back((reinterpret_cast<std::uintptr_t>(handle) & 0xFFFF) - 1);
    }

    template <typename Visit>
    void ForEachDc(Visit visit) {
        for (Slot& slot : slots_) {
            if (DcObject* dc = slot.live ? std::get_if<DcObject>(&slot.object) : nullptr) {
                visit(*dc);
            }
        }
    }

private:
    static constexpr std::size_t MaxSlots = 0xFFFF;
    static constexpr std::uint32_t MaxGeneration = 0x7FFF;

    struct Slot {
        std::uint32_t generation = 1;
        bool live = false;
        bool stock = false;
        GdiObject object;
    };

    static HGDIOBJ Encode(std::size_t index, std::uint32_t generation) {
        return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>((generation << 16) | (index + 1)));
    }

    Slot* Resolve(const void* handle) {
        const auto value = reinterpret_cast<std::uintptr_t>(handle);
        const std::uintptr_t low = value & 0xFFFF;
        const std::uintptr_t generation = value >> 16;
        if (low == 0 || generation == 0 || generation > MaxGeneration || low - 1 >= slots_.size()) {
            return nullptr;
        }
        Slot& slot = slots_[low - 1];
        return slot.live && slot.generation == generation ? &slot : nullptr;
    }

    std::deque<Slot> slots_;  // a deque keeps references stable while the table grows
    std::vector<std::size_t> freeSlots_;
};

}  // namespace

// The one drawing state of the process: the handle table and the stock objects in it.
struct DrawingState {
    HandleTable table;
    HGDIOBJ stockBrushes[NULL_BRUSH + 1] = {};
    // What a fresh memory surface holds before a picture is selected: one pixel, shared, as
    // the platform's own default picture is.
    HGDIOBJ defaultBitmap = nullptr;

    DrawingState() {
        const std::uint32_t colours[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        for (int index = WHITE_BRUSH; index <= BLACK_BRUSH; ++index) {
            stockBrushes[index] = table.Add(BrushObject{colours[index]}, true);
        }
        stockBrushes[NULL_BRUSH] = table.Add(BrushObject{std::nullopt}, true);
        defaultBitmap = table.Add(BitmapObject{std::make_shared<Surface>(Surface::MakeXrgb(1, 1)), nullptr}, true);
    }
};

DrawingState* MakeDrawingState() {
    return new DrawingState();
}

namespace {

// The pixels that drawing on `dc` changes, the default picture included.
Surface* DrawingSurface(HDC dc) {
    DrawingState& state = Drawing();
    DcObject* object = state.table.Find<DcObject>(dc);
    if (!object) {
        return nullptr;
    }
    if (object->windowPixels) {
        return object->windowPixels.get();
    }
    BitmapObject* bitmap = state.table.Find<BitmapObject>(object->bitmap);
    return bitmap ? bitmap->pixels.get() : nullptr;
}

HGDIOBJ SelectBitmap(HDC dc, DcObject& surface, HGDIOBJ picture, BitmapObject& bitmap) {
    DrawingState& state = Drawing();
    if (surface.windowPixels) {
        return nullptr;  // only memory surfaces take a picture
    }
    if (surface.bitmap == picture) {
        return picture;
    }
    const bool shared = state.table.IsStock(picture);
    if (!shared && bitmap.selectedInto != nullptr) {
        return nullptr;
    }
    HGDIOBJ previous = surface.bitmap;
    if (BitmapObject* old = state.table.Find<BitmapObject>(previous); old && !state.table.IsStock(previous)) {
        old->selectedInto = nullptr;
    }
    if (!shared) {
        bitmap.selectedInto = dc;
    }
    surface.bitmap = picture;
    return previous;
}

}  // namespace

HDC CreateSurfaceDc(std::shared_ptr<Surface> surface) {
    if (!surface) {
        return nullptr;
    }
    DrawingState& state = Drawing();
    return static_cast<HDC>(state.table.Add(DcObject{std::move(surface), nullptr, state.stockBrushes[WHITE_BRUSH]}));
}

std::shared_ptr<Surface> SurfaceOfDc(HDC surface) {
    DrawingState& state = Drawing();
    DcObject* object = state.table.Find<DcObject>(surface);
    if (!object) {
        return nullptr;
    }
    if (object->windowPixels) {
        object->windowPixels->Forget();
        return object->windowPixels;
    }
    if (object->bitmap == state.defaultBitmap) {
        return nullptr;
    }
    BitmapObject* bitmap = state.table.Find<BitmapObject>(object->bitmap);
    if (bitmap == nullptr || bitmap->pixels == nullptr) {
        return nullptr;
    }
    bitmap->pixels->Forget();
    return bitmap->pixels;
}

HBITMAP CreateIndexedBitmap(Surface picture) {
    const std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    const bool consistent = picture.width > 0 && picture.height > 0 &&
                            ((picture.bitsPerPixel == 8 && picture.indices.size() == pixels) ||
                             (picture.bitsPerPixel == 32 && picture.xrgb.size() == pixels));
    if (!consistent) {
        return nullptr;
    }
    try {
        auto shared = std::make_shared<Surface>(std::move(picture));
        return static_cast<HBITMAP>(Drawing().table.Add(BitmapObject{std::move(shared), nullptr}));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap) {
    BitmapObject* object = Drawing().table.Find<BitmapObject>(bitmap);
    if (object == nullptr || object->pixels == nullptr) {
        return nullptr;
    }
    object->pixels->Forget();
    return object->pixels;
}

HBRUSH CreateSolidBrushXrgb(std::uint32_t xrgb) {
    return static_cast<HBRUSH>(Drawing().table.Add(BrushObject{xrgb & 0x00FFFFFFu}));
}

bool BrushColour(HBRUSH brush, std::uint32_t& xrgb) {
    BrushObject* object = Drawing().table.Find<BrushObject>(brush);
    if (!object || !object->xrgb) {
        return false;
    }
    xrgb = *object->xrgb;
    return true;
}

}  // namespace standin

using standin::BitmapObject;
using standin::BrushObject;
using standin::DcObject;
using standin::Drawing;

HDC WINAPI CreateCompatibleDC(HDC reference) {
    auto& state = Drawing();
    if (reference != nullptr && !state.table.Find<DcObject>(reference)) {
        return nullptr;
    }
    return static_cast<HDC>(state.table.Add(DcObject{nullptr, state.defaultBitmap, state.stockBrushes[WHITE_BRUSH]}));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC reference, int width, int height) {
    auto& state = Drawing();
    if (reference != nullptr && !state.table.Find<DcObject>(reference)) {
        return nullptr;
    }
    // Every surface here is 32-bit, so the reference only has to be a surface at all.
    if (width <= 0 || height <= 0 || width > standin::MaxBitmapSide || height > standin::MaxBitmapSide ||
        std::int64_t{width} * height * 4 > standin::MaxBitmapBytes) {
        return nullptr;
    }
    try {
        auto pixels = std::make_shared<standin::Surface>(standin::Surface::MakeXrgb(width, height));
        pixels->KnownBlack();
        pixels->mayPutOffWork = true;  // no display shows a picture's pixels directly
        return static_cast<HBITMAP>(state.table.Add(BitmapObject{std::move(pixels), nullptr}));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HGDIOBJ WINAPI SelectObject(HDC surface, HGDIOBJ object) {
    auto& state = Drawing();
    DcObject* dc = state.table.Find<DcObject>(surface);
    if (!dc) {
        return nullptr;
    }
    if (BitmapObject* bitmap = state.table.Find<BitmapObject>(object)) {
        return standin::SelectBitmap(surface, *dc, object, *bitmap);
    }
    if (state.table.Find<BrushObject>(object)) {
        return std::exchange(dc->brush, object);
    }
    return nullptr;
}

HGDIOBJ WINAPI GetStockObject(int index) {
    if (index < WHITE_BRUSH || index > NULL_BRUSH) {
        return nullptr;
    }
    return Drawing().stockBrushes[index];
}

int WINAPI FillRect(HDC surface, const RECT* rect, HBRUSH brush) {
    auto& state = Drawing();
    standin::Surface* target = standin::DrawingSurface(surface);
    BrushObject* paint = state.table.Find<BrushObject>(brush);
    if (!target || !rect || !paint) {
        return 0;
    }
    if (paint->xrgb) {
        standin::FillSurface(*target, *rect, *paint->xrgb);
    }
    return 1;
}

BOOL WINAPI StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, DWORD rasterOperation) {
    if (rasterOperation != SRCCOPY) {
        return FALSE;
    }
    standin::Surface* target = standin::DrawingSurface(destination);
    standin::Surface* picture = standin::DrawingSurface(source);
    if (!target || !picture) {
        return FALSE;
    }
    standin::CopySurface(*target, x, y, width, height, *picture, sourceX, sourceY, sourceWidth, sourceHeight);
    return TRUE;
}

// The smallest buffer that receives a picture's description: everything up to bmBitsPixel
// with the record's padding, the size of the record where pointers are four bytes wide.
// Programs written for that layout pass 24 and still get the width and height; a smaller
// buffer gets nothing, so that no half-filled field is ever handed back.
static constexpr int MinimumBitmapRecord = 24;

int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer) {
    BitmapObject* bitmap = Drawing().table.Find<BitmapObject>(object);
    if (!bitmap) {
        return 0;  // only pictures are described
    }
    if (buffer == nullptr) {
        return static_cast<int>(sizeof(BITMAP));
    }
    if (size < MinimumBitmapRecord) {
        return 0;
    }
    const standin::Surface& pixels = *bitmap->pixels;
    BITMAP record{};
    record.bmType = 0;
    record.bmWidth = pixels.width;
    record.bmHeight = pixels.height;
    record.bmWidthBytes = pixels.bitsPerPixel == 8 ? (pixels.width + 3) & ~3 : pixels.width * 4;
    record.bmPlanes = 1;
    record.bmBitsPixel = static_cast<WORD>(pixels.bitsPerPixel);
    // The pixels are kept top row first without row padding, not in the layout that
    // bmWidthBytes and a positive height describe, so no pointer to them is handed out.
    record.bmBits = nullptr;
    const int copied = size < static_cast<int>(sizeof record) ? size : static_cast<int>(sizeof record);
    std::memcpy(buffer, &record, static_cast<std::size_t>(copied));
    return copied;
}

BOOL WINAPI DeleteDC(HDC surface) {
    auto& state = Drawing();
    DcObject* dc = state.table.Find<DcObject>(surface);
    if (!dc) {
        return FALSE;
    }
    if (BitmapObject* bitmap = state.table.Find<BitmapObject>(dc->bitmap); bitmap && bitmap->selectedInto == surface) {
        bitmap->selectedInto = nullptr;
    }
    state.table.Remove(surface);
    return TRUE;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    auto& state = Drawing();
    if (!state.table.Contains(object) || state.table.Find<DcObject>(object)) {
        return FALSE;
    }
    if (state.table.IsStock(object)) {
        return TRUE;  // stock objects are shared and outlive every caller
    }
    if (BitmapObject* bitmap = state.table.Find<BitmapObject>(object); bitmap && bitmap->selectedInto) {
        return FALSE;  // still the pixels of a surface
    }
    bool selected = false;
    state.table.ForEachDc([&](const DcObject& dc) { selected = selected || dc.brush == object; });
    if (selected) {
        return FALSE;
    }
    state.table.Remove(object);
    return TRUE;
}
