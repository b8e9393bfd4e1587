#include "lessons/engine/core/VariantFile.h"

#include "common/core/AppError.h"
#include "common/platform/Files.h"
#include "common/platform/SafeFile.h"

#include <cstring>
#include <limits>

namespace lessons {
namespace {

std::string Quoted(const std::filesystem::path& file) {
    return "\"" + file.string() + "\"";
}

} // namespace

void ReadVariantTableBytes(void* table, std::size_t tableBytes, const std::filesystem::path& file) {
    // Plain reads take no lock: any other program may read or write the file meanwhile. Anything
    // but a regular file reads as a missing one.
    const common::RegularFileRead read = common::ReadRegularFile(file, 0, tableBytes);
    if (read.regular && !read.bytes.empty()) {
        std::memcpy(table, read.bytes.data(), read.bytes.size());
    }
}

void WriteVariantTableBytes(const void* table, std::size_t tableBytes,
                            const std::filesystem::path& file) {
    // The file must exist, and bytes past the table stay as they are: the new image is the table
    // followed by the old file's tail, written as a whole so that a failure leaves the old file.
    // Non-blocking, so that a pipe in place of the file cannot make the open wait for a writer.
    std::string image(static_cast<const char*>(table), tableBytes);
    const common::RegularFileRead tail =
        common::ReadRegularFile(file, tableBytes, std::numeric_limits<std::size_t>::max());
    if (tail.regular && tail.size > tableBytes) {
        if (tail.error != 0) {
            throw common::AppError(common::AppError::Kind::System,
                                   "Файл " + Quoted(file) + " нельзя прочитать (" +
                                       common::SystemErrorText(tail.error) +
                                       "): варианты не записаны.");
        }
        image += tail.bytes;
    }
    if (const auto failure = common::WriteFileSafely(file, image, common::FileMustExist::Yes)) {
        throw common::AppError(common::AppError::Kind::System,
                               failure->message() + " Варианты не записаны.");
    }
}

} // namespace lessons
