// Feeds arbitrary bytes to both resource readers (as an image file and as a compiled resource
// file) and checks what must hold for any input: no crash, no read outside the input (the
// sanitizer's part), and every resource found lies inside the input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "platform/linux/resources/resource_index.h"

namespace {

void CheckInside(const standin::ResourceIndex& index, const std::uint8_t* data, std::size_t size) {
    for (const standin::ResourceEntry& entry : index.Entries()) {
        if (!entry.bytes.empty()) {
            Require(entry.bytes.data() >= data && entry.bytes.data() + entry.bytes.size() <= data + size);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    if (auto index = standin::ReadPeResources(bytes, error)) {
        CheckInside(*index, data, size);
    } else {
        Require(!error.empty());
    }
    error.clear();
    if (auto index = standin::ReadResourceFile(bytes, error)) {
        CheckInside(*index, data, size);
    } else {
        Require(!error.empty());
    }
    return 0;
}
