// Points the stand-in's Windows directory at a new, empty temporary directory for the
// life of one test, and removes it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class FreshWindowsDirectory {
public:
    FreshWindowsDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "glimmerkins-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        ::setenv("GLIMMERKINS_HOME", root_.c_str(), 1);
    }
    ~FreshWindowsDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FreshWindowsDirectory(const FreshWindowsDirectory&) = delete;
    FreshWindowsDirectory& operator=(const FreshWindowsDirectory&) = delete;

    const std::filesystem::path& path() const { return root_; }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(root_ / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

private:
    std::filesystem::path root_;
};
