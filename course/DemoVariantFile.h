#pragma once

// Writes a demo course's variant file: the lesson's writer never creates a file, so the file is
// first made at the table's size, then written through the lesson's own writer.

#include "common/core/AppError.h"
#include "lessons/engine/core/VariantFile.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace course {

template <std::size_t N>
int WriteDemoVariantFile(const lessons::VariantTable<N>& table, const char* path) {
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        const std::vector<char> zeros(lessons::VariantTable<N>::kBytes, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        if (!file) {
            std::fprintf(stderr, "cannot create %s\n", path);
            return 1;
        }
    }
    try {
        lessons::WriteVariantTable(table, path);
    } catch (const common::AppError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace course
