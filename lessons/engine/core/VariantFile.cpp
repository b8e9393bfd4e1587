#include "lessons/engine/core/VariantFile.h"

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

std::optional<std::string> WriteVariantTableBytes(const void* table, std::size_t tableBytes,
                                                  const std::filesystem::path& file) {
    // No O_CREAT and no O_TRUNC: the file must exist, and bytes past the table stay as they are.
    // Non-blocking, so that a pipe in place of the file cannot make the open wait for a reader.
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT) {
            return "Файл " + Quoted(file) + " не найден: варианты не записаны.";
        }
        return "Файл " + Quoted(file) + " нельзя открыть для записи (" + std::strerror(error) +
               "): варианты не записаны.";
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return "Файл " + Quoted(file) + " не является обычным файлом: варианты не записаны.";
    }
    const auto* bytes = static_cast<const unsigned char*>(table);
    std::size_t done = 0;
    while (done < tableBytes) {
        const ssize_t n =
            ::pwrite(fd.get(), bytes + done, tableBytes - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string reason = n < 0 ? std::string(" (") + std::strerror(errno) + ")" : "";
            return "Файл " + Quoted(file) + " записан не полностью" + reason + ": записано " +
                   std::to_string(done) + " из " + std::to_string(tableBytes) + " байт.";
        }
        done += static_cast<std::size_t>(n);
    }
    if (!fd.close()) {
        return "Файл " + Quoted(file) + " не удалось закрыть после записи (" +
               std::strerror(errno) + "): варианты могли не сохраниться.";
    }
    return std::nullopt;
}

} // namespace lessons
