#pragma once

// The platform layer's file questions: reading a regular file without waiting on a pipe or a
// device that stands in its place, whether a file may be started, and the program's own file.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace common {

struct RegularFileRead {
    bool regular = false;    // the file opened and is a regular file; nothing else is read
    std::uintmax_t size = 0; // its size when opened
    std::string bytes;       // what was read, from the offset on
    int error = 0;           // the system's error number when the read stopped before its end
};

// Reads at most maxBytes from offset of the file, sharing it with every other opener. A missing
// file, a folder, a pipe or a device reads as not regular, without waiting for a writer. A file
// that ends before the bytes it had when opened reports EIO.
RegularFileRead ReadRegularFile(const std::filesystem::path& file, std::uintmax_t offset,
                                std::size_t maxBytes);

// The rights of a file or folder that matter for a protected install.
struct FileRights {
    bool setGroupId = false;  // a program that runs with its file's group
    bool setUserId = false;   // a program that runs as its file's owner
    bool othersRead = false;  // every user may read it
    bool othersWrite = false; // every user may write it
};

// The rights of path (following a link); nothing when it does not exist or cannot be asked.
std::optional<FileRights> RightsOf(const QString& path);

// Whether this process may start the file as a program (the execute right for its user).
bool IsExecutableFile(const QString& path);

// The running program's own file as the kernel knows it (Linux: /proc/self/exe); empty when the
// platform cannot say.
QString OwnProgramFile();

} // namespace common
