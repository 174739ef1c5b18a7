#include "platform/linux/system/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace standin {
namespace {

// Closes a descriptor on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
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

std::string Explain(const std::string& what, const std::filesystem::path& path, int code) {
    return what + " " + path.string() + ": " + std::strerror(code);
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

}  // namespace

SmallFile ReadSmallFile(const std::filesystem::path& path) {
    SmallFile file;
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        file.status = (errno == ENOENT || errno == ENOTDIR) ? SmallFileStatus::Missing : SmallFileStatus::Unreadable;
        return file;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        file.status = SmallFileStatus::Unreadable;
        return file;
    }
    if (static_cast<std::size_t>(info.st_size) > SmallFileLimit) {
        file.status = SmallFileStatus::TooLarge;
        return file;
    }
    // Read to the end rather than trusting st_size: the file may grow while it is read.
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            file.status = SmallFileStatus::Unreadable;
            file.bytes.clear();
            return file;
        }
        if (n == 0) {
            break;
        }
        file.bytes.append(chunk, static_cast<std::size_t>(n));
        if (file.bytes.size() > SmallFileLimit) {
            file.status = SmallFileStatus::TooLarge;
            file.bytes.clear();
            return file;
        }
    }
    file.status = SmallFileStatus::Read;
    return file;
}

bool ReplaceFileContents(const std::filesystem::path& path, const std::string& bytes, mode_t newFileMode,
                         bool forceMode, std::string& error) {
    std::filesystem::path target = path;
    std::error_code code;
    if (std::filesystem::is_symlink(target, code)) {
        target = std::filesystem::weakly_canonical(target, code);
        if (code) {
            error = "cannot follow the link " + path.string() + ": " + code.message();
            return false;
        }
    }
    mode_t mode = newFileMode;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = target.string() + " is not a regular file";
            return false;
        }
        if (!forceMode) {
            mode = info.st_mode & 07777;
        }
    }

    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
    Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        error = Explain("cannot create a temporary file beside", target, errno);
        return false;
    }
    const std::string temporary = pattern;
    auto fail = [&](const std::string& what) {
        error = Explain(what, target, errno);
        ::unlink(temporary.c_str());
        return false;
    };
    if (::fchmod(fd.get(), mode) != 0) {
        return fail("cannot set the mode of the new");
    }
    if (!WriteAll(fd.get(), bytes)) {
        return fail("cannot write the new");
    }
    if (::fsync(fd.get()) != 0) {
        return fail("cannot flush the new");
    }
    if (!fd.close()) {
        return fail("cannot close the new");
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return fail("cannot replace");
    }
    // Make the rename itself durable; failing here no longer risks the data.
    Descriptor directoryFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directoryFd.get() >= 0) {
        ::fsync(directoryFd.get());
    }
    return true;
}

}  // namespace standin
