/*
 * Answers the file questions with direct system calls and keeps no state between them. A read
 * opens the file once and takes its type, size and bytes from that one descriptor, so a rename in
 * the meantime cannot mix two files. QString paths go through QFile's name encoding on their way
 * to and from the kernel.
 */
#include "common/platform/Files.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {
namespace {

// Closes a descriptor at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

RegularFileRead ReadRegularFile(const std::filesystem::path& file, std::uintmax_t offset,
                                std::size_t maxBytes) {
    RegularFileRead result;
    // Non-blocking, so that a pipe in place of the file cannot make the open wait for a writer.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return result;
    }
    result.regular = true;
    result.size = static_cast<std::uintmax_t>(info.st_size);
    // An offset at or past the end gives a regular file with no bytes and no error; it also keeps
    // the subtraction below from wrapping.
    if (offset >= result.size) {
        return result;
    }
    const std::uintmax_t available = result.size - offset;
    // Size 100, offset 90 and maxBytes 64 give a buffer of 10 bytes.
    result.bytes.resize(available < maxBytes ? static_cast<std::size_t>(available) : maxBytes);
    std::size_t done = 0;
    while (done < result.bytes.size()) {
        const ssize_t n = ::pread(fd.get(), result.bytes.data() + done, result.bytes.size() - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The buffer ends within the size seen at opening, so 0 means the file has shrunk since.
        if (n <= 0) {
            result.error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Drops the zero filling that an early stop leaves behind the bytes read.
    result.bytes.resize(done);
    return result;
}

std::optional<FileRights> RightsOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return FileRights{(info.st_mode & S_ISGID) != 0, (info.st_mode & S_ISUID) != 0,
                      (info.st_mode & S_IROTH) != 0, (info.st_mode & S_IWOTH) != 0};
}

bool IsExecutableFile(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

QString OwnProgramFile() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long target without an error, so a full buffer counts as unknown.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer)) {
        return {};
    }
    return QFile::decodeName(QByteArray(buffer, length));
}

} // namespace common
