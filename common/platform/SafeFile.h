#pragma once

// WriteFileSafely: the one way the package replaces a file it writes in place (the access file,
// an INI file, a lesson's dano.dat), so that a failure at any point (disk full, size limit,
// read-only file system, killed process) leaves the old file as it was and is reported naming
// the file.
//
// The new contents go to a new file beside the old one, are written, checked, flushed to disk
// (fsync) and renamed over the old file, which keeps its mode, owner and group. Where a rename
// cannot keep the owner (the file belongs to another user and the writer is not root) or the
// folder takes no new file, the file is rewritten in place instead: its new size is reserved
// first, so a full disk fails before any byte changes. A file that others read at any moment (the
// access file, which the laboratory software reads) is written by a rename only.
//
// Refused, not followed: in a folder that others may write (group- or world-writable), a symbolic
// link in the file's place, and a file owned by another user than the writer or root. A link in a
// folder only its owner writes is resolved and its target written by the same rules.
//
// A write killed before its rename leaves its new file (".<name>.new-XXXXXXXX"); the next write
// of the same target removes such files that are the writer's own regular files and untouched
// for a minute (a write running at the same moment keeps its own).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace common {

enum class FileMustExist { No, Yes };

// Why a write failed: the file as named by the caller and the reason, both for the user.
struct WriteFailure {
    std::filesystem::path file;
    std::string reason; // Russian, lower case, no full stop: "на диске нет места"

    // "Файл "<file>" не записан: <reason>."
    std::string message() const;
};

// How a file is replaced, where its readers need more than the usual write.
struct WriteOptions {
    FileMustExist mustExist = FileMustExist::No;
    // Never in place: a reader that opens the file at any moment reads the whole old or the whole
    // new file. Where a rename cannot keep the owner the write fails instead.
    bool renameOnly = false;
    // The mode a file made anew gets whatever the umask (one that is there keeps its own);
    // nothing: the usual 0666 less the umask.
    std::optional<unsigned> newFileMode;
};

// Replaces the file's whole contents by bytes. Returns nothing on success, otherwise why not;
// the old file is then unchanged.
std::optional<WriteFailure> WriteFileSafely(const std::filesystem::path& file,
                                            std::string_view bytes,
                                            FileMustExist mustExist = FileMustExist::No);
std::optional<WriteFailure> WriteFileSafely(const std::filesystem::path& file,
                                            std::string_view bytes, const WriteOptions& options);

// The points between the steps of a write, for fault tests that end the process at each one.
enum class WriteStep {
    NewFileOpened, // the file beside the target exists, empty (or, in place: the target is open)
    Written,       // every byte written, not yet flushed
    Flushed,       // fsync done, not yet renamed
    Renamed,       // the new file has the target's name, its folder not yet flushed
};
using WriteStepHook = void (*)(WriteStep);
// Called at each step of every write; nullptr (the default) for none.
void SetWriteStepHook(WriteStepHook hook);

// The system's reason for an error number, in Russian (the package's users read Russian).
std::string SystemErrorText(int error);

} // namespace common
