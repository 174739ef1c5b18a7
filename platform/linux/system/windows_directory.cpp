#include "platform/linux/system/windows_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace standin {
namespace {

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::filesystem::path HomeDirectory() {
    std::string home = EnvironmentText("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    // No home at all: the working directory is the only place left that is the user's.
    return ".";
}

}  // namespace

std::filesystem::path WindowsDirectory() {
    if (std::string own = EnvironmentText("GLIMMERKINS_HOME"); !own.empty()) {
        return own;
    }
    // The XDG rules say a relative value is to be ignored.
    if (std::string config = EnvironmentText("XDG_CONFIG_HOME"); !config.empty() && config.front() == '/') {
        return std::filesystem::path(config) / "glimmerkins";
    }
    return HomeDirectory() / ".config" / "glimmerkins";
}

bool EnsureWindowsDirectory(WriteFailure& failure) {
    const std::filesystem::path directory = WindowsDirectory();
    std::error_code code;
    if (std::filesystem::is_directory(directory, code)) {
        return true;
    }
    std::filesystem::create_directories(directory, code);
    if (code || !std::filesystem::is_directory(directory, code)) {
        // Something that is not a folder in the way reads as a path that cannot be found.
        failure.errorNumber = code && code.value() != EEXIST ? code.value() : ENOTDIR;
        failure.reason = "cannot create the folder " + directory.string() + ": " +
                         (code && code.value() != EEXIST ? code.message() : "a file is in its place");
        return false;
    }
    return true;
}

std::filesystem::path ResolveProfilePath(const std::string& fileName) {
    std::string name = fileName;
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (name.find('/') == std::string::npos) {
        return WindowsDirectory() / name;
    }
    return name;
}

}  // namespace standin
