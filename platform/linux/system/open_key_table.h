// The registry keys this process holds open, by handle number.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/linux/system/registry_file.h"
#include "platform/platform.h"

namespace standin {

struct OpenKey {
    std::string path;
    std::map<std::string, RegistryValue> values;
};

// Handle numbers are never reused, so a closed handle stays invalid.
class OpenKeyTable {
public:
    HKEY Add(OpenKey key) {
        std::uintptr_t number = next_;
        next_ += 4;
        keys_.emplace(number, std::move(key));
        return reinterpret_cast<HKEY>(number);
    }
    OpenKey* Find(HKEY handle) {
        auto found = keys_.find(reinterpret_cast<std::uintptr_t>(handle));
        return found == keys_.end() ? nullptr : &found->second;
    }
    bool Remove(HKEY handle) { return keys_.erase(reinterpret_cast<std::uintptr_t>(handle)) == 1; }

private:
    std::uintptr_t next_ = 0x1000;
    std::map<std::uintptr_t, OpenKey> keys_;
};

}  // namespace standin
