#include "common/core/TextDecoding.h"

#include <QStringDecoder>
#include <array>
#include <cstdint>
#include <cstring>

namespace common {
namespace {

// Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order, below 0x80 is ASCII.
// 0x98 has no character in the code page.
// clang-format off
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
// clang-format on

constexpr QByteArrayView kBom("\xEF\xBB\xBF", 3);

char16_t Windows1251ToUnicode(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC0) {
        return static_cast<char16_t>(0x0410 + (byte - 0xC0));
    }
    return kUpperHalf[byte - 0x80];
}

char UnicodeToWindows1251(char16_t ch) {
    if (ch < 0x80) {
        return static_cast<char>(ch);
    }
    if (ch >= 0x0410 && ch <= 0x044F) {
        return static_cast<char>(0xC0 + (ch - 0x0410));
    }
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == ch && ch != 0xFFFD) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

} // namespace

bool IsValidUtf8(QByteArrayView bytes) {
    // Well-formed UTF-8 by the Unicode standard's table of byte sequences (no overlong forms, no
    // surrogates, nothing above U+10FFFF; noncharacters are characters): what Qt's decoder takes
    // without an error, checked here without decoding, eight ASCII bytes at a time.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, sizeof word);
                if (word & 0x8080808080808080ull) {
                    break;
                }
                p += 8;
            }
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || !continuation(p[1])) {
                return false;
            }
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = c == 0xED ? 0x9F : 0xBF;
            if (end - p < 3 || p[1] < low || p[1] > high || !continuation(p[2])) {
                return false;
            }
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
            if (end - p < 4 || p[1] < low || p[1] > high || !continuation(p[2]) ||
                !continuation(p[3])) {
                return false;
            }
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

TextEncoding DetectEncoding(QByteArrayView bytes) {
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1251;
}

QString DecodeWindows1251(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out[i] = QChar(Windows1251ToUnicode(static_cast<unsigned char>(bytes[i])));
    }
    return text;
}

QString DecodeText(QByteArrayView bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Windows1251) {
        return DecodeWindows1251(bytes);
    }
    if (bytes.startsWith(kBom)) {
        bytes = bytes.sliced(kBom.size());
    }
    return QString::fromUtf8(bytes);
}

QString DecodeText(QByteArrayView bytes) {
    return DecodeText(bytes, DetectEncoding(bytes));
}

QByteArray EncodeWindows1251(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        bytes[i] = UnicodeToWindows1251(text[i].unicode());
    }
    return bytes;
}

QByteArray EncodeText(QStringView text, TextEncoding encoding) {
    return encoding == TextEncoding::Windows1251 ? EncodeWindows1251(text) : text.toUtf8();
}

} // namespace common
