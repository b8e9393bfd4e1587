#pragma once

// A lesson's variant file (dano.dat): the plain image of ten records of binary64 slots,
// little-endian on disk, no header. Lesson 1 has 18 slots a record, lesson 2 has 13.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace lessons {

inline constexpr int kVariantCount = 10;

template <std::size_t SlotCount>
struct VariantTable {
    static constexpr std::size_t kSlots = SlotCount;
    static constexpr std::size_t kRecordBytes = SlotCount * 8;
    static constexpr std::size_t kBytes = kVariantCount * kRecordBytes;

    using Record = std::array<double, SlotCount>;
    std::array<Record, kVariantCount> records{}; // all 0.0 until something is read

    // variant 1..10 (the selector's "0" is variant 10), slot 0..SlotCount-1.
    double value(int variant, std::size_t slot) const { return records.at(variant - 1).at(slot); }
    void setValue(int variant, std::size_t slot, double v) { records.at(variant - 1).at(slot) = v; }
    const Record& record(int variant) const { return records.at(variant - 1); }
};

// Reads at most the table's size from offset 0 of the file, sharing it with every other opener.
// A missing or unreadable file changes nothing; a short file replaces only the start of the
// table; bytes past the table's size are ignored. Reports nothing.
void ReadVariantTableBytes(void* table, std::size_t tableBytes, const std::filesystem::path& file);

// Writes the table's bytes at offset 0 of the existing file: never creates it, never truncates
// it (a longer file keeps its tail). Throws common::AppError with a text naming the file when the
// file is missing, cannot be opened for writing or the write is short; the old file then stays.
void WriteVariantTableBytes(const void* table, std::size_t tableBytes,
                            const std::filesystem::path& file);

template <std::size_t N>
void ReadVariantTable(VariantTable<N>& table, const std::filesystem::path& file = "dano.dat");

template <std::size_t N>
void WriteVariantTable(const VariantTable<N>& table,
                       const std::filesystem::path& file = "dano.dat");

namespace detail {

// The table's image as on disk: every slot as 8 little-endian bytes, whatever the host's order.
template <std::size_t N>
std::array<unsigned char, VariantTable<N>::kBytes> ToFileImage(const VariantTable<N>& table) {
    std::array<unsigned char, VariantTable<N>::kBytes> image{};
    std::size_t offset = 0;
    for (const auto& record : table.records) {
        for (const double value : record) {
            const auto bits = std::bit_cast<std::uint64_t>(value);
            for (int byte = 0; byte < 8; ++byte) {
                image[offset++] = static_cast<unsigned char>(bits >> (8 * byte));
            }
        }
    }
    return image;
}

template <std::size_t N>
void FromFileImage(const std::array<unsigned char, VariantTable<N>::kBytes>& image,
                   VariantTable<N>& table) {
    std::size_t offset = 0;
    for (auto& record : table.records) {
        for (double& value : record) {
            std::uint64_t bits = 0;
            for (int byte = 0; byte < 8; ++byte) {
                bits |= static_cast<std::uint64_t>(image[offset++]) << (8 * byte);
            }
            value = std::bit_cast<double>(bits);
        }
    }
}

} // namespace detail

template <std::size_t N>
void ReadVariantTable(VariantTable<N>& table, const std::filesystem::path& file) {
    // The bytes the file lacks keep the table's previous contents, so start from its image.
    auto image = detail::ToFileImage(table);
    ReadVariantTableBytes(image.data(), image.size(), file);
    detail::FromFileImage(image, table);
}

template <std::size_t N>
void WriteVariantTable(const VariantTable<N>& table, const std::filesystem::path& file) {
    const auto image = detail::ToFileImage(table);
    WriteVariantTableBytes(image.data(), image.size(), file);
}

} // namespace lessons
