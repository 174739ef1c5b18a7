#include "platform/linux/system/small_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace standin {
namespace {

constexpr int MostLinksFollowed = 40;
constexpr char NameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t TemporarySuffixLength = 6;

// Closes a descriptor on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now so that a failing close (delayed write errors) can be reported.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool Fail(WriteFailure& failure, int errorNumber, std::string reason) {
    failure.errorNumber = errorNumber;
    failure.reason = std::move(reason);
    return false;
}

bool FailWithErrno(WriteFailure& failure, const std::string& what, const std::filesystem::path& path) {
    const int code = errno;
    return Fail(failure, code, what + " " + path.string() + ": " + std::strerror(code));
}

// What a file that is not a regular file is, in words.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "is a directory";
    }
    if (S_ISFIFO(mode)) {
        return "is a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "is a device";
    }
    if (S_ISSOCK(mode)) {
        return "is a socket";
    }
    return "is not a regular file";
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a chain of symbolic links ends at, whether or not that file exists yet.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path path, WriteFailure& failure) {
    for (int hops = 0; hops < MostLinksFollowed; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::error_code code;
        std::filesystem::path next = std::filesystem::read_symlink(path, code);
        if (code) {
            Fail(failure, code.value(), "cannot follow the link " + path.string() + ": " + code.message());
            return std::nullopt;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    Fail(failure, ELOOP, "cannot follow the link " + path.string() + ": " + std::strerror(ELOOP));
    return std::nullopt;
}

std::string TemporaryName(const std::filesystem::path& target, std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> letter(0, sizeof NameLetters - 2);
    std::string name = "." + target.filename().string() + ".";
    for (std::size_t i = 0; i < TemporarySuffixLength; ++i) {
        name += NameLetters[letter(random)];
    }
    return name;
}

// Gives the unnamed file `fd` a fresh temporary name beside `target`; nullopt when the file
// system cannot (errno set).
std::optional<std::filesystem::path> NameUnnamedFile(int fd, const std::filesystem::path& directory,
                                                     const std::filesystem::path& target) {
    std::mt19937 random(std::random_device{}());
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path temporary = directory / TemporaryName(target, random);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            ::linkat(fd, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH) == 0) {
            return temporary;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Temporaries this file's writes left when they were killed. A writer holds a lock on its
// temporary from before the temporary has a name until after it has been renamed, and the
// lock goes with the process, so a temporary whose lock can be taken has no writer left.
void RemoveStaleTemporaries(const std::filesystem::path& directory, const std::filesystem::path& target) {
    std::error_code code;
    for (std::filesystem::directory_iterator entry(directory, code), end; !code && entry != end;
         entry.increment(code)) {
        const std::filesystem::path& name = entry->path();
        if (!IsTemporaryOf(target, name.filename().string())) {
            continue;
        }
        Descriptor fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        struct stat named {};
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        // Still the same file under that name: remove it while its lock is ours.
        if (::lstat(name.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
            ::unlink(name.c_str());
        }
    }
}

// Writes and flushes the new contents to `fd`; on failure errno says why and `step` what failed.
bool FillAndFlush(int fd, const std::string& bytes, mode_t mode, std::string& step) {
    step = "cannot set the mode of the new";
    if (::fchmod(fd, mode) != 0) {
        return false;
    }
    step = "cannot write the new";
    if (!WriteAll(fd, bytes)) {
        return false;
    }
    step = "cannot flush the new";
    return ::fsync(fd) == 0;
}

// A temporary beside the target holding the new contents, and its descriptor, which holds
// the writer's lock on it until the rename is done.
struct Temporary {
    std::filesystem::path path;
    Descriptor fd;
};

// A named temporary made the ordinary way, locked. A cleaner may remove it in the instant
// before the lock is taken; then it is made again.
std::optional<Temporary> MakeNamedTemporary(const std::filesystem::path& directory,
                                            const std::filesystem::path& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
        Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
        if (fd.get() < 0) {
            return std::nullopt;
        }
        struct stat info {};
        if (::flock(fd.get(), LOCK_EX) != 0 || ::fstat(fd.get(), &info) != 0) {
            ::unlink(pattern.c_str());
            return std::nullopt;
        }
        if (info.st_nlink > 0) {
            return Temporary{pattern, std::move(fd)};
        }
    }
    errno = EEXIST;
    return std::nullopt;
}

// The new contents in a file beside the target under a temporary name: an unnamed file
// named only once it is complete where the file system allows it, else a named one from
// the start.
std::optional<Temporary> WriteTemporary(const std::filesystem::path& directory, const std::filesystem::path& target,
                                        const std::string& bytes, mode_t mode, WriteFailure& failure) {
    std::string step;
    Descriptor unnamed(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.get() >= 0) {
        if (!FillAndFlush(unnamed.get(), bytes, mode, step)) {
            FailWithErrno(failure, step, target);
            return std::nullopt;
        }
        if (::flock(unnamed.get(), LOCK_EX) == 0) {
            if (std::optional<std::filesystem::path> named = NameUnnamedFile(unnamed.get(), directory, target)) {
                return Temporary{*named, std::move(unnamed)};
            }
        }
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        FailWithErrno(failure, "cannot create a temporary file beside", target);
        return std::nullopt;
    }

    std::optional<Temporary> named = MakeNamedTemporary(directory, target);
    if (!named) {
        FailWithErrno(failure, "cannot create a temporary file beside", target);
        return std::nullopt;
    }
    if (!FillAndFlush(named->fd.get(), bytes, mode, step)) {
        FailWithErrno(failure, step, target);
        ::unlink(named->path.c_str());
        return std::nullopt;
    }
    return named;
}

}  // namespace

bool IsTemporaryOf(const std::filesystem::path& target, const std::string& fileName) {
    const std::string prefix = "." + target.filename().string() + ".";
    if (fileName.size() != prefix.size() + TemporarySuffixLength || !fileName.starts_with(prefix)) {
        return false;
    }
    return fileName.find_first_not_of(NameLetters, prefix.size()) == std::string::npos;
}

SmallFile ReadSmallFile(const std::filesystem::path& path) {
    SmallFile file;
    auto refuse = [&](SmallFileStatus status, int code, std::string reason) {
        file.status = status;
        file.errorNumber = code;
        file.reason = std::move(reason);
        file.bytes.clear();
        return file;
    };
    // Non-blocking, so that a FIFO in the file's place cannot hold the caller up.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            file.status = SmallFileStatus::Missing;
            return file;
        }
        const int code = errno;
        return refuse(SmallFileStatus::Unreadable, code, std::string("cannot be read: ") + std::strerror(code));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        const int code = errno;
        return refuse(SmallFileStatus::Unreadable, code, std::string("cannot be read: ") + std::strerror(code));
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse(SmallFileStatus::Unreadable, S_ISDIR(info.st_mode) ? EISDIR : EINVAL, KindOf(info.st_mode));
    }
    const std::string tooLarge = "is larger than " + std::to_string(SmallFileLimit / 1024 / 1024) + " MiB";
    if (static_cast<std::size_t>(info.st_size) > SmallFileLimit) {
        return refuse(SmallFileStatus::TooLarge, EFBIG, tooLarge);
    }
    // Read to the end rather than trusting st_size: the file may grow while it is read.
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            return refuse(SmallFileStatus::Unreadable, code, std::string("cannot be read: ") + std::strerror(code));
        }
        if (n == 0) {
            break;
        }
        file.bytes.append(chunk, static_cast<std::size_t>(n));
        if (file.bytes.size() > SmallFileLimit) {
            return refuse(SmallFileStatus::TooLarge, EFBIG, tooLarge);
        }
    }
    file.status = SmallFileStatus::Read;
    return file;
}

bool ReplaceFileContents(const std::filesystem::path& path, const std::string& bytes, mode_t newFileMode,
                         bool forceMode, WriteFailure& failure) {
    std::optional<std::filesystem::path> followed = FollowLinks(path, failure);
    if (!followed) {
        return false;
    }
    const std::filesystem::path target = *followed;
    mode_t mode = newFileMode;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return Fail(failure, S_ISDIR(info.st_mode) ? EISDIR : EINVAL, target.string() + " " + KindOf(info.st_mode));
        }
        // Write permission for nobody is the platform's read-only file, refused even to root.
        if ((info.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
            return Fail(failure, EACCES, target.string() + " is read-only");
        }
        if (!forceMode) {
            mode = info.st_mode & 07777;
        }
    }

    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    RemoveStaleTemporaries(directory, target);

    std::optional<Temporary> temporary = WriteTemporary(directory, target, bytes, mode, failure);
    if (!temporary) {
        return false;
    }
    if (::rename(temporary->path.c_str(), target.c_str()) != 0) {
        FailWithErrno(failure, "cannot replace", target);
        ::unlink(temporary->path.c_str());
        return false;
    }
    // The data was flushed before the rename; closing now only lets go of the lock.
    temporary.reset();
    // Make the rename itself durable; failing here no longer risks the data.
    Descriptor directoryFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directoryFd.get() >= 0) {
        ::fsync(directoryFd.get());
    }
    return true;
}

}  // namespace standin
