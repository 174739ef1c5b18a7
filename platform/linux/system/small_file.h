// Reading and replacing the small text files the stand-in keeps (profile files and the
// registry file): reads are capped, and a write never leaves a half-written file behind.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace standin {

// Profile and registry files are a few hundred bytes; anything past this is not one of
// ours, so it is neither parsed nor overwritten.
constexpr std::size_t SmallFileLimit = 1024 * 1024;

enum class SmallFileStatus {
    Read,        // `bytes` holds the whole file
    Missing,     // no such file: a write may create it
    Unreadable,  // exists but cannot be read (permissions, a directory, an I/O error)
    TooLarge,    // larger than SmallFileLimit
};

struct SmallFile {
    SmallFileStatus status = SmallFileStatus::Missing;
    std::string bytes;
};

SmallFile ReadSmallFile(const std::filesystem::path& path);

// Replaces `path` with `bytes`: a temporary file beside it is written, flushed to disk and
// renamed over the old one, so readers see either the old or the new file, never a mix. A
// symbolic link is followed, so the file it names is replaced and the link stays. A new
// file gets `newFileMode`; a replaced one keeps its mode unless `forceMode` is set. On
// failure the old file is untouched and `error` says why.
bool ReplaceFileContents(const std::filesystem::path& path, const std::string& bytes, mode_t newFileMode,
                         bool forceMode, std::string& error);

}  // namespace standin
