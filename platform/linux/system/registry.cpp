// RegOpenKeyA, RegQueryValueExA and RegCloseKey over the registry file. The file is read
// afresh when a key is opened; the handle keeps what it held then.

#include <cstring>
#include <string>

#include "platform/linux/system/registry_file.h"
#include "platform/linux/system/system_state.h"
#include "platform/platform.h"

// The parent is HKEY_CURRENT_USER or a handle held in openKeys. Its path plus the subkey is looked
// up in the registry file, and the new handle keeps the normalised path and a snapshot of the
// key's values taken now.
LONG WINAPI RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string base;
    if (key == HKEY_CURRENT_USER) {
        base = "HKEY_CURRENT_USER";
    } else if (standin::OpenKey* open = standin::System().openKeys.Find(key)) {
        base = open->path;
    } else {
        *result = nullptr;
        return ERROR_INVALID_HANDLE;
    }
    // Without a subkey the platform hands back the key it was given.
    if (!subKey || !*subKey) {
        *result = key;
        return ERROR_SUCCESS;
    }
    // A leading backslash is refused rather than joined, since joining would put two backslashes
    // in a row in the path.
    if (*subKey == '\\') {
        *result = nullptr;
        return ERROR_FILE_NOT_FOUND;
    }
    const std::string path = base + "\\" + subKey;
    // ReadRegistryKey ends the process when the registry file is unreadable or damaged, so only a
    // readable file gets as far as the existence check.
    standin::RegistryKeySnapshot snapshot = standin::ReadRegistryKey(path);
    if (!snapshot.exists) {
        *result = nullptr;
        return ERROR_FILE_NOT_FOUND;
    }
    *result =
        standin::System().openKeys.Add(standin::OpenKey{standin::NormaliseKeyPath(path), std::move(snapshot.values)});
    return ERROR_SUCCESS;
}

// HKEY_CURRENT_USER is read from the file on every call. An opened handle answers from the
// snapshot taken when it was opened, so later changes to the file reach only the root.
LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                             LPDWORD dataSize) {
    if (reserved || (data && !dataSize)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::map<std::string, standin::RegistryValue> rootValues;
    const std::map<std::string, standin::RegistryValue>* values = nullptr;
    if (key == HKEY_CURRENT_USER) {
        rootValues = standin::ReadRegistryKey("HKEY_CURRENT_USER").values;
        values = &rootValues;
    } else if (standin::OpenKey* open = standin::System().openKeys.Find(key)) {
        values = &open->values;
    } else {
        return ERROR_INVALID_HANDLE;
    }
    // Value names are looked up lowercased through ValueKey; a null name asks for the default
    // value, which is stored under the empty name.
    auto found = values->find(standin::ValueKey(valueName ? valueName : ""));
    if (found == values->end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    const standin::RegistryValue& value = found->second;
    const DWORD needed = static_cast<DWORD>(value.data.size());
    if (type) {
        *type = value.type;
    }
    // With no buffer the call only reports the type and the size, for example 4 for a value read
    // from a dword: line.
    if (!data) {
        if (dataSize) {
            *dataSize = needed;
        }
        return ERROR_SUCCESS;
    }
    // Too small a buffer gets nothing but the size it would need.
    if (*dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    // A zero-length value copies nothing, so memcpy is never given an empty source.
    if (needed) {
        std::memcpy(data, value.data.data(), needed);
    }
    *dataSize = needed;
    return ERROR_SUCCESS;
}

// HKEY_CURRENT_USER is never held in openKeys, and closing it always succeeds. Any other handle
// that openKeys does not hold gives ERROR_INVALID_HANDLE.
LONG WINAPI RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) {
        return ERROR_SUCCESS;
    }
    return standin::System().openKeys.Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
