// LoadImageA: a module's stored pictures, read by the drawing layer's picture reader.
#include <utility>

#include "platform/linux/drawing/bmp_file.h"
#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/system/modules.h"
#include "platform/platform.h"

HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags) {
    (void)flags;  // every picture keeps its own depth and colour table, as LR_CREATEDIBSECTION asks
    // Only stored pictures of a module, named by number, at their natural size. A null module
    // would mean the platform's own predefined pictures, which the stand-in does not have.
    if (instance == nullptr || type != IMAGE_BITMAP || !IS_INTRESOURCE(name) || width != 0 || height != 0) {
        return nullptr;
    }
    const auto id = std::uint16_t(reinterpret_cast<std::uintptr_t>(name));
    const std::span<const std::uint8_t> bytes = standin::FindResourceBytes(instance, standin::ResourceTypeBitmap, id);
    if (bytes.empty()) {
        return nullptr;
    }
    std::string error;
    std::optional<standin::Surface> picture = standin::DecodePackedDib(bytes, error);
    if (!picture) {
        return nullptr;
    }
    return standin::CreateIndexedBitmap(std::move(*picture));
}
