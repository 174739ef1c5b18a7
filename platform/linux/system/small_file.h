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
    Unreadable,  // exists but cannot be read (permissions, a directory, a FIFO, an I/O error)
    TooLarge,    // larger than SmallFileLimit
};

struct SmallFile {
    SmallFileStatus status = SmallFileStatus::Missing;
    std::string bytes;
    // When it is neither Read nor Missing: the errno that best says why, and the why in words
    // ("is a directory").
    int errorNumber = 0;
    std::string reason;
};

SmallFile ReadSmallFile(const std::filesystem::path& path);

// Why a replacement failed: the errno that best says it, and a sentence naming the file.
struct WriteFailure {
    int errorNumber = 0;
    std::string reason;
};

// Replaces `path` with `bytes`: the new contents are written and flushed to disk before they
// take the old file's place in one rename, so readers see either the old or the new file,
// never a mix. The new contents are written to an unnamed file where the file system allows
// it, so a write that is killed leaves nothing behind but in the instant between naming it
// and renaming it; such temporaries of this file, which no live writer holds (a writer
// locks its temporary), are removed by the next write.
//
// A symbolic link is followed, also when it names no file yet: the file it names is
// written and the link stays. A file without write permission is refused (EACCES), as the
// platform refuses a read-only file. A new file gets `newFileMode`; a replaced one keeps its
// mode unless `forceMode` is set. On failure the old file is untouched and `failure` says why.
bool ReplaceFileContents(const std::filesystem::path& path, const std::string& bytes, mode_t newFileMode,
                         bool forceMode, WriteFailure& failure);

// The temporaries a write of `target` may leave: ".NAME.XXXXXX" beside it.
bool IsTemporaryOf(const std::filesystem::path& target, const std::string& fileName);

}  // namespace standin
