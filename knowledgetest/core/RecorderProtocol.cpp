/*
 * Turns a list of fields into one protocol line and back. EncodeLine escapes each field before
 * joining, so a raw tab in its output can only be a separator and a raw line feed only the end.
 * DecodeLine undoes this in a single pass and gives up the whole line at the first malformed part,
 * never returning some of the fields.
 */
#include "knowledgetest/core/RecorderProtocol.h"

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

QString Escaped(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (const QChar ch : field) {
        switch (ch.unicode()) {
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        case u'\n':
            out += u"\\n"_s;
            break;
        case u'\r':
            out += u"\\r"_s;
            break;
        default:
            out += ch;
        }
    }
    return out;
}

} // namespace

QByteArray EncodeLine(const QStringList& fields) {
    QStringList escaped;
    escaped.reserve(fields.size());
    for (const QString& field : fields) {
        escaped << Escaped(field);
    }
    return escaped.join(u'\t').toUtf8() + '\n';
}

std::optional<QStringList> DecodeLine(QByteArrayView line) {
    if (line.size() > kMaxRecorderLine || line.contains('\n') || line.contains('\0')) {
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(line);
    // Decoding replaces malformed bytes with a substitute character, so bad input does not come
    // back as the same bytes.
    if (text.toUtf8() != line) {
        return std::nullopt; // not UTF-8
    }
    // One field exists from the start: an empty line decodes to one empty field, and a tab at the
    // end adds an empty last one.
    QStringList fields{QString()};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'\t') {
            fields << QString();
        } else if (ch == u'\r') {
            return std::nullopt;
        } else if (ch != u'\\') {
            fields.back() += ch;
        } else {
            // Steps onto the character after the backslash; a backslash that ends the line has
            // none to escape.
            if (++i == text.size()) {
                return std::nullopt;
            }
            switch (text[i].unicode()) {
            case u'\\':
                fields.back() += u'\\';
                break;
            case u't':
                fields.back() += u'\t';
                break;
            case u'n':
                fields.back() += u'\n';
                break;
            case u'r':
                fields.back() += u'\r';
                break;
            default:
                return std::nullopt;
            }
        }
    }
    return fields;
}

} // namespace knowledgetest
