#include "common/platform/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace common {
namespace {

std::atomic<WriteStepHook> stepHook{nullptr};

void Step(WriteStep step) {
    if (const WriteStepHook hook = stepHook.load()) {
        hook(step);
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now; a delayed write error shows here.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

WriteFailure Failed(const std::filesystem::path& file, const std::string& why) {
    return {file, why};
}

WriteFailure Failed(const std::filesystem::path& file, int error) {
    return Failed(file, SystemErrorText(error));
}

// Writes every byte at offset 0 on; errno is kept on failure.
bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the file back and compares: what the disk holds is what was meant.
bool ReadsBackAs(int fd, std::string_view bytes) {
    std::string back(bytes.size() + 1, '\0');
    std::size_t done = 0;
    while (done < back.size()) {
        const ssize_t n =
            ::pread(fd, back.data() + done, back.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (done != bytes.size() || std::string_view(back.data(), done) != bytes) {
        errno = EIO;
        return false;
    }
    return true;
}

std::string TemporaryName(const std::string& name) {
    static std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix += digits[random() % (sizeof digits - 1)];
    }
    return "." + name + ".new-" + suffix;
}

// A write's new file not touched for this long is a leftover of a write that was killed; a
// write in progress touches its new file within milliseconds.
constexpr std::time_t kStaleAfterSeconds = 60;

bool IsTemporaryNameOf(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + ".new-";
    if (entry.size() != prefix.size() + 8 || entry.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        const char ch = entry[i];
        if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))) {
            return false;
        }
    }
    return true;
}

// Removes the new files that killed writes of this target left beside it: only regular files
// of the writer's own (a link is never followed nor removed, another user's file stays), and
// only old ones, so that a write of the same target running now keeps its new file.
void RemoveStaleTemporaries(int folder, const std::string& name) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listed);
    if (dir == nullptr) {
        ::close(listed);
        return;
    }
    const uid_t me = ::geteuid();
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryNameOf(entry->d_name, name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == me &&
            now - info.st_mtime >= kStaleAfterSeconds) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// The new contents in a new file beside the target, renamed over it. Returns the errno of a
// failure, 0 on success; on failure the new file is gone and the target untouched.
int WriteByRename(int folder, const std::string& name, std::string_view bytes,
                  const struct stat* old, std::optional<unsigned> newFileMode) {
    std::string temporary;
    Descriptor fd;
    for (int attempt = 0; attempt < 16 && fd.get() < 0; ++attempt) {
        temporary = TemporaryName(name);
        // A new file takes the usual mode (the umask applies); an old file's mode is set below.
        fd = Descriptor(::openat(folder, temporary.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 old ? 0600 : 0666));
        if (fd.get() < 0 && errno != EEXIST) {
            return errno;
        }
    }
    if (fd.get() < 0) {
        return EEXIST;
    }
    Step(WriteStep::NewFileOpened);
    const auto fail = [&](int error) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return error;
    };
    if (!old && newFileMode && ::fchmod(fd.get(), *newFileMode & 07777) != 0) {
        return fail(errno);
    }
    if (old) {
        struct stat made {};
        if (::fstat(fd.get(), &made) != 0) {
            return fail(errno);
        }
        if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
            ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
            return fail(errno);
        }
        if (::fchmod(fd.get(), old->st_mode & 07777) != 0) {
            return fail(errno);
        }
    }
    if (!WriteAll(fd.get(), bytes)) {
        return fail(errno);
    }
    Step(WriteStep::Written);
    if (::fsync(fd.get()) != 0 || !ReadsBackAs(fd.get(), bytes)) {
        return fail(errno);
    }
    Step(WriteStep::Flushed);
    if (!fd.close()) {
        return fail(errno);
    }
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        return fail(errno);
    }
    Step(WriteStep::Renamed);
    // The rename itself reaches the disk with the folder; a file system that cannot flush a
    // folder (EINVAL) has nothing to flush.
    if (::fsync(folder) != 0 && errno != EINVAL) {
        return errno;
    }
    return 0;
}

// The target rewritten where it lies: the new size is reserved first (a full disk or a size
// limit fails before any byte changes), then written, cut to size, flushed and read back.
int WriteInPlace(int folder, const std::string& name, std::string_view bytes,
                 const struct stat& old) {
    Descriptor fd(::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return errno;
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) {
        return errno;
    }
    if (opened.st_dev != old.st_dev || opened.st_ino != old.st_ino || !S_ISREG(opened.st_mode)) {
        return EAGAIN; // replaced between the look and the open
    }
    Step(WriteStep::NewFileOpened);
    if (static_cast<off_t>(bytes.size()) > opened.st_size) {
        const int error = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(bytes.size()));
        if (error != 0) {
            ::ftruncate(fd.get(), opened.st_size); // an emulated reservation may have grown it
            return error;
        }
    }
    if (!WriteAll(fd.get(), bytes) ||
        ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
        return errno;
    }
    Step(WriteStep::Written);
    if (::fsync(fd.get()) != 0 || !ReadsBackAs(fd.get(), bytes)) {
        return errno;
    }
    Step(WriteStep::Flushed);
    return fd.close() ? 0 : errno;
}

std::optional<WriteFailure> Write(const std::filesystem::path& file, std::string_view bytes,
                                  const WriteOptions& options, int depth) {
    const FileMustExist mustExist = options.mustExist;
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return Failed(file, "это имя папки, а не файла");
    }
    const std::filesystem::path parent = file.parent_path();
    Descriptor folder(
        ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        return Failed(file, errno);
    }
    struct stat folderInfo {};
    if (::fstat(folder.get(), &folderInfo) != 0) {
        return Failed(file, errno);
    }
    const bool othersMayWrite = (folderInfo.st_mode & (S_IWGRP | S_IWOTH)) != 0;

    struct stat old {};
    bool exists = true;
    if (::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            return Failed(file, errno);
        }
        exists = false;
    }
    if (!exists && mustExist == FileMustExist::Yes) {
        return Failed(file, "файл не найден");
    }
    if (exists && S_ISLNK(old.st_mode)) {
        if (othersMayWrite) {
            return Failed(file, "на его месте символическая ссылка в папке, открытой для "
                                "записи другим пользователям");
        }
        char resolved[PATH_MAX];
        if (depth >= 8 || ::realpath(file.c_str(), resolved) == nullptr) {
            return Failed(file, depth >= 8 ? ELOOP : errno);
        }
        auto failure = Write(resolved, bytes, options, depth + 1);
        if (failure) {
            failure->file = file; // named as the user named it
        }
        return failure;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        return Failed(file, "это не обычный файл");
    }
    if (exists && ::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0) {
        return Failed(file, errno); // a file its owner made read-only stays as it is
    }
    const uid_t me = ::geteuid();
    if (exists && othersMayWrite && old.st_uid != me && old.st_uid != 0) {
        return Failed(file, "файл принадлежит другому пользователю, а папка открыта для записи "
                            "другим пользователям");
    }

    RemoveStaleTemporaries(folder.get(), name);

    // A rename gives the file to the writer: only where the writer owns it (or may give it back).
    const bool renameKeepsOwner = !exists || old.st_uid == me || me == 0;
    if (!renameKeepsOwner && options.renameOnly) {
        return Failed(file, "файл принадлежит другому пользователю, и заменить его целиком нельзя");
    }
    int error = EPERM;
    if (renameKeepsOwner) {
        error =
            WriteByRename(folder.get(), name, bytes, exists ? &old : nullptr, options.newFileMode);
    }
    if (error != 0 && exists && (error == EPERM || error == EACCES) && !options.renameOnly) {
        error = WriteInPlace(folder.get(), name, bytes, old);
    }
    if (error != 0) {
        return Failed(file, error);
    }
    return std::nullopt;
}

} // namespace

std::string WriteFailure::message() const {
    return "Файл \"" + file.string() + "\" не записан: " + reason + ".";
}

std::optional<WriteFailure> WriteFileSafely(const std::filesystem::path& file,
                                            std::string_view bytes, FileMustExist mustExist) {
    return Write(file, bytes, WriteOptions{mustExist, false, std::nullopt}, 0);
}

std::optional<WriteFailure> WriteFileSafely(const std::filesystem::path& file,
                                            std::string_view bytes, const WriteOptions& options) {
    return Write(file, bytes, options, 0);
}

void SetWriteStepHook(WriteStepHook hook) {
    stepHook.store(hook);
}

std::string SystemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return "на диске нет места";
    case EDQUOT:
        return "исчерпана дисковая квота";
    case EFBIG:
        return "превышен допустимый размер файла";
    case EROFS:
        return "файловая система только для чтения";
    case EACCES:
    case EPERM:
        return "нет прав доступа";
    case ENOENT:
        return "нет такого файла или папки";
    case ENOTDIR:
        return "часть пути не является папкой";
    case EISDIR:
        return "это папка";
    case ELOOP:
        return "слишком много символических ссылок";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case EIO:
        return "ошибка ввода-вывода";
    case EAGAIN:
        return "файл был заменён во время записи";
    case EBUSY:
        return "файл занят";
    case ETXTBSY:
        return "файл занят выполняемой программой";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    default:
        return "системная ошибка " + std::to_string(error);
    }
}

} // namespace common
