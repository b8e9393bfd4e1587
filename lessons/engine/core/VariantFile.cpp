#include "lessons/engine/core/VariantFile.h"

#include "common/core/AppError.h"
#include "common/core/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lessons {
namespace {

// Closes a descriptor at the end of its scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a delayed write error shows here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string Quoted(const std::filesystem::path& file) {
    return "\"" + file.string() + "\"";
}

} // namespace

void ReadVariantTableBytes(void* table, std::size_t tableBytes, const std::filesystem::path& file) {
    // Plain reads take no lock: any other program may read or write the file meanwhile.
    // Non-blocking, so that a pipe in place of the file cannot make the open wait for a writer;
    // anything but a regular file reads as a missing one.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    auto* bytes = static_cast<unsigned char*>(table);
    std::size_t done = 0;
    while (done < tableBytes) {
        const ssize_t n = ::read(fd.get(), bytes + done, tableBytes - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

void WriteVariantTableBytes(const void* table, std::size_t tableBytes,
                            const std::filesystem::path& file) {
    // The file must exist, and bytes past the table stay as they are: the new image is the table
    // followed by the old file's tail, written as a whole so that a failure leaves the old file.
    // Non-blocking, so that a pipe in place of the file cannot make the open wait for a writer.
    std::string image(static_cast<const char*>(table), tableBytes);
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() >= 0 && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size > static_cast<off_t>(tableBytes)) {
        std::string tail(static_cast<std::size_t>(info.st_size) - tableBytes, '\0');
        std::size_t done = 0;
        while (done < tail.size()) {
            const ssize_t n = ::pread(fd.get(), tail.data() + done, tail.size() - done,
                                      static_cast<off_t>(tableBytes + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                const int error = n < 0 ? errno : EIO;
                throw common::AppError("Файл " + Quoted(file) + " нельзя прочитать (" +
                                       common::SystemErrorText(error) + "): варианты не записаны.");
            }
            done += static_cast<std::size_t>(n);
        }
        image += tail;
    }
    if (const auto failure = common::WriteFileSafely(file, image, common::FileMustExist::Yes)) {
        throw common::AppError(failure->message() + " Варианты не записаны.");
    }
}

} // namespace lessons
