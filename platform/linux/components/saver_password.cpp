/*
 * Keeps the screen saver password as a crypt hash string in the registry file and checks typed
 * passwords against it. StoredHash reads that value and answers both questions: whether a password
 * is stored and whether a typed one matches. StoreSaverPassword writes a fresh salted hash, or an
 * empty string when the password is removed, so an empty stored value means no protection.
 */
#include "platform/linux/components/saver_password.h"

#include <crypt.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/linux/system/registry_file.h"

namespace standin {

namespace {

std::string StoredHash() {
    std::optional<RegistryValue> value = ReadRegistryValue(SaverPasswordKey, SaverPasswordValue);
    // A missing value, or a value of another type, reads as no password.
    if (!value || value->type != REG_SZ) {
        return {};
    }
    std::string hash(value->data.begin(), value->data.end());
    // The value is stored with a terminating zero, and everything from the first zero on is
    // dropped, so "abc\0" gives "abc".
    hash.erase(std::find(hash.begin(), hash.end(), '\0'), hash.end());
    return hash;
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Compares without stopping at the first difference, so the time taken tells nothing.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace

bool SaverPasswordStored() {
    return !StoredHash().empty();
}

bool SaverPasswordMatches(const std::string& typed) {
    std::string hash = StoredHash();
    if (hash.empty()) {
        return typed.empty();
    }
    void* work = nullptr;
    int workSize = 0;
    // Using the stored hash as the setting reuses its method and salt, so the right password
    // reproduces the stored string exactly. crypt_ra allocates its work area, and owned frees it.
    const char* result = crypt_ra(typed.c_str(), hash.c_str(), &work, &workSize);
    std::unique_ptr<void, FreeDeleter> owned(work);
    // A failed hash starts with '*' and never equals a stored one.
    return result != nullptr && result[0] != '*' && SameText(result, hash);
}

bool StoreSaverPassword(const std::string& password, std::string& error) {
    std::string hash;
    if (!password.empty()) {
        // The library's preferred method with a random salt from the system.
        std::unique_ptr<char, FreeDeleter> setting(crypt_gensalt_ra(nullptr, 0, nullptr, 0));
        if (setting == nullptr) {
            error = "no salt could be made for the password";
            return false;
        }
        void* work = nullptr;
        int workSize = 0;
        const char* result = crypt_ra(password.c_str(), setting.get(), &work, &workSize);
        std::unique_ptr<void, FreeDeleter> owned(work);
        if (result == nullptr || result[0] == '*') {
            error = "the password could not be hashed";
            return false;
        }
        hash = result;
    }
    // An empty password leaves hash empty and writes an empty string, which StoredHash reads as
    // nothing stored.
    std::vector<std::uint8_t> data(hash.begin(), hash.end());
    // The zero makes the value a proper REG_SZ string; StoredHash strips it again.
    data.push_back(0);
    return WriteRegistryValue(SaverPasswordKey, SaverPasswordValue, REG_SZ, data, error);
}

}  // namespace standin
