#include "platform/linux/drawing/pixel_kernels.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace standin::kernels {

void CopyIndexedRow(std::uint32_t* destination, const std::uint8_t* source, int count, const std::uint32_t* palette) {
    // Eight indices come in with one load and go out as eight table lookups; the loop is
    // bound by the lookups, not by fetching the indices.
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, source + i, sizeof eight);
        destination[i + 0] = palette[eight & 0xFF];
        destination[i + 1] = palette[(eight >> 8) & 0xFF];
        destination[i + 2] = palette[(eight >> 16) & 0xFF];
        destination[i + 3] = palette[(eight >> 24) & 0xFF];
        destination[i + 4] = palette[(eight >> 32) & 0xFF];
        destination[i + 5] = palette[(eight >> 40) & 0xFF];
        destination[i + 6] = palette[(eight >> 48) & 0xFF];
        destination[i + 7] = palette[eight >> 56];
    }
    for (; i < count; ++i) {
        destination[i] = palette[source[i]];
    }
}

void CopyIndexedRowReference(std::uint32_t* destination, const std::uint8_t* source, int count,
                             const std::uint32_t* palette) {
    for (int i = 0; i < count; ++i) {
        destination[i] = palette[source[i]];
    }
}

void CopyIndexedRowStreaming(std::uint32_t* destination, const std::uint8_t* source, int count,
                             const std::uint32_t* palette) {
#if defined(__SSE2__)
    // Partial cache lines at either end take ordinary stores: a streaming store to part of a
    // line would have to be merged with the rest of it in memory.
    constexpr std::uintptr_t LineBytes = 64;
    constexpr int LinePixels = static_cast<int>(LineBytes / sizeof(std::uint32_t));
    int i = 0;
    while (i < count && reinterpret_cast<std::uintptr_t>(destination + i) % LineBytes != 0) {
        destination[i] = palette[source[i]];
        ++i;
    }
    auto four = [&](std::uint32_t indices) {
        return _mm_set_epi32(
            static_cast<int>(palette[indices >> 24]), static_cast<int>(palette[(indices >> 16) & 0xFF]),
            static_cast<int>(palette[(indices >> 8) & 0xFF]), static_cast<int>(palette[indices & 0xFF]));
    };
    for (; i + LinePixels <= count; i += LinePixels) {
        std::uint32_t indices[4];
        std::memcpy(indices, source + i, sizeof indices);
        auto* line = reinterpret_cast<__m128i*>(destination + i);
        _mm_stream_si128(line + 0, four(indices[0]));
        _mm_stream_si128(line + 1, four(indices[1]));
        _mm_stream_si128(line + 2, four(indices[2]));
        _mm_stream_si128(line + 3, four(indices[3]));
    }
    for (; i < count; ++i) {
        destination[i] = palette[source[i]];
    }
#else
    CopyIndexedRow(destination, source, count, palette);
#endif
}

void EndStreaming() {
#if defined(__SSE2__)
    _mm_sfence();  // streaming stores are not ordered with later ones until fenced
#endif
}

namespace {

// A small picture dropped at a random place on a large surface lands on rows that are not in
// the cache, and each row's misses would otherwise be waited for one after another. Asking
// for the row a few ahead while converting this one halves the cost there; on rows already
// cached the hints cost next to nothing.
constexpr int IndexedPrefetchRows = 8;

void PrefetchForWriting(const std::uint32_t* row, int count) {
    const char* bytes = reinterpret_cast<const char*>(row);
    const std::size_t length = static_cast<std::size_t>(count) * sizeof(std::uint32_t);
    for (std::size_t offset = 0; offset < length; offset += 64) {
        __builtin_prefetch(bytes + offset, 1);
    }
}

}  // namespace

void CopyIndexedRows(std::uint32_t* destination, std::size_t destinationStride, const std::uint8_t* source,
                     std::size_t sourceStride, int count, int rows, const std::uint32_t* palette, bool streaming) {
    for (int row = 0; row < rows; ++row) {
        std::uint32_t* to = destination + static_cast<std::size_t>(row) * destinationStride;
        const std::uint8_t* from = source + static_cast<std::size_t>(row) * sourceStride;
        if (streaming) {
            CopyIndexedRowStreaming(to, from, count, palette);
            continue;
        }
        if (row + IndexedPrefetchRows < rows) {
            PrefetchForWriting(to + static_cast<std::size_t>(IndexedPrefetchRows) * destinationStride, count);
        }
        CopyIndexedRow(to, from, count, palette);
    }
    if (streaming) {
        EndStreaming();
    }
}

void CopyXrgbRow(std::uint32_t* destination, const std::uint32_t* source, int count) {
    if (count > 0) {
        std::memmove(destination, source, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
    }
}

void CopyXrgbRowReference(std::uint32_t* destination, const std::uint32_t* source, int count) {
    if (destination <= source) {
        for (int i = 0; i < count; ++i) {
            destination[i] = source[i];
        }
    } else {
        for (int i = count - 1; i >= 0; --i) {
            destination[i] = source[i];
        }
    }
}

ChangedSpan CopyChangedXrgbRow(std::uint32_t* destination, const std::uint32_t* source, int count) {
    if (count <= 0 || std::memcmp(destination, source, static_cast<std::size_t>(count) * sizeof(std::uint32_t)) == 0) {
        return {};
    }
    // Narrow in from both ends a block of sixteen at a time (one vector compare), then by pixel.
    constexpr int Block = 16;
    constexpr std::size_t BlockBytes = Block * sizeof(std::uint32_t);
    int first = 0;
    while (first + Block <= count && std::memcmp(destination + first, source + first, BlockBytes) == 0) {
        first += Block;
    }
    while (destination[first] == source[first]) {
        ++first;  // a difference exists at or after `first`
    }
    int last = count;
    while (last - Block > first && std::memcmp(destination + last - Block, source + last - Block, BlockBytes) == 0) {
        last -= Block;
    }
    while (destination[last - 1] == source[last - 1]) {
        --last;  // stops at the latest difference, which is at `first` or after it
    }
    std::memcpy(destination + first, source + first, static_cast<std::size_t>(last - first) * sizeof(std::uint32_t));
    return {first, last};
}

ChangedSpan CopyChangedXrgbRowReference(std::uint32_t* destination, const std::uint32_t* source, int count) {
    ChangedSpan span;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (destination[i] != source[i]) {
            if (!any) {
                span.first = i;
                any = true;
            }
            span.last = i + 1;
            destination[i] = source[i];
        }
    }
    return span;
}

void FillRow(std::uint32_t* destination, int count, std::uint32_t colour) {
    if (count <= 0) {
        return;
    }
    if (colour == 0) {
        // Black is the common case (every back-buffer clear) and memset is the floor for it.
        std::memset(destination, 0, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        return;
    }
    for (int i = 0; i < count; ++i) {
        destination[i] = colour;
    }
}

void FillRowReference(std::uint32_t* destination, int count, std::uint32_t colour) {
    for (int i = 0; i < count; ++i) {
        destination[i] = colour;
    }
}

}  // namespace standin::kernels
