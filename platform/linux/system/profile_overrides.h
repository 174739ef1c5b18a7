// Values that replace keys of a profile file for this process's reads only: the settings a
// run was given on its command line. Writes go to the file as always and never carry them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace standin {

class ProfileOverrides {
public:
    // `fileName` as a program names it (a bare name lives in the Windows directory).
    void Set(const std::string& fileName, const std::string& section, const std::string& key, const std::string& value);
    // Sections and keys match without regard to case, as in the file itself.
    std::optional<std::string> Find(const std::string& fileName, const std::string& section,
                                    const std::string& key) const;

private:
    struct Entry {
        std::filesystem::path file;
        std::string section;
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries_;
};

}  // namespace standin
