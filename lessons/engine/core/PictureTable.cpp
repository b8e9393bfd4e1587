#include "lessons/engine/core/PictureTable.h"

#include <QString>

namespace lessons::pictures {

std::string PlainReading(std::string_view text) {
    static const QString kDigits = QStringLiteral("0123456789+-−=()");
    static const QString kSub = QStringLiteral("₀₁₂₃₄₅₆₇₈₉₊₋₋₌₍₎");
    static const QString kSup = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻⁻⁼⁽⁾");
    const QString markup = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString plain;
    for (qsizetype i = 0; i < markup.size(); ++i) {
        const QChar c = markup.at(i);
        if ((c == u'_' || c == u'^') && i + 1 < markup.size() && markup.at(i + 1) == u'{') {
            const qsizetype close = markup.indexOf(u'}', i + 2);
            if (close > 0) {
                const QString inner = markup.mid(i + 2, close - i - 2);
                const QString& forms = c == u'_' ? kSub : kSup;
                QString mapped;
                for (const QChar d : inner) {
                    const qsizetype at = kDigits.indexOf(d);
                    if (at < 0) {
                        mapped.clear();
                        break;
                    }
                    mapped += forms.at(at);
                }
                if (mapped.isEmpty()) {
                    mapped = c == u'^' ? QStringLiteral("^") + inner : inner;
                }
                plain += mapped;
                i = close;
                continue;
            }
        }
        plain += c;
    }
    return plain.toStdString();
}

SolutionReading ReadSolution(const Picture& picture) {
    SolutionReading result;
    int previousX = -1;
    int previousBaseline = -1;
    for (const Item& item : picture.items) {
        const bool isText = item.kind == ItemKind::Text;
        const bool newLine = item.x <= previousX || (isText && item.y != previousBaseline);
        previousX = item.x;
        if (isText) {
            previousBaseline = item.y;
            result.reading.push_back({item.text, {}, newLine});
        } else {
            result.labels.push_back({item.text, item.x, item.y, item.size, item.height});
            result.reading.push_back({{}, item.text, newLine});
        }
    }
    return result;
}

} // namespace lessons::pictures
