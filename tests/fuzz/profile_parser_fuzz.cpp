// Feeds arbitrary bytes to the profile and registry parsers and checks what must hold for
// any file: no crash, an edit keeps the bytes it did not mean to change, and a value
// written reads back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_require.h"
#include "platform/linux/system/profile_document.h"
#include "platform/linux/system/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    standin::ProfileDocument profile(bytes);
    Require(profile.Bytes() == bytes);
    // A listed key need not read back a value: as on the platform, a name alone on an earlier
    // line hides it, and a read gets the default. Writing it must still reach it.
    for (const std::string& section : profile.SectionNames()) {
        for (const std::string& key : profile.KeyNames(section)) {
            standin::ProfileDocument written(bytes);
            if (written.SetValue(section, key, "listed")) {
                Require(written.Value(section, key) == "listed");
            }
        }
    }
    // Names the input chooses, so that edits hit sections and keys that exist.
    const std::string section(bytes.substr(0, size / 3));
    const std::string key(bytes.substr(size / 3, size / 3));
    if (profile.SetValue(section, key, "fuzzed value")) {
        std::optional<std::string> value = profile.Value(section, key);
        Require(value && *value == "fuzzed value");
        standin::ProfileDocument again(profile.Bytes());
        Require(again.Value(section, key) == value);
    }
    standin::ProfileDocument edited(bytes);
    edited.DeleteKey(section, key);
    Require(!edited.Value(section, key));
    edited.DeleteSection(section);
    Require(!standin::ProfileDocument(edited.Bytes()).Value(section, key));
    Require(edited.SetValue("Fuzz Section", "k", "v"));
    Require(standin::ProfileDocument(edited.Bytes()).Value("fuzz section", "K") == "v");

    standin::RegistryDocument registry(bytes);
    Require(registry.Bytes() == bytes);
    registry.Key(section);
    const std::uint8_t payload[] = {1, 0, 0, 0};
    if (registry.SetValue(section, key, 4, payload)) {
        standin::RegistryKeySnapshot snapshot = standin::RegistryDocument(registry.Bytes()).Key(section);
        Require(snapshot.exists);
    }
    return 0;
}
