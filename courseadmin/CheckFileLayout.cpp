// Checks of a settings or question file's own lines, beside what the reader makes of them: the
// reader takes the first section and the first key of a name and says nothing of the others, and
// reads any bytes that are not UTF-8 as Windows-1251.

#include "courseadmin/CheckFileLayout.h"

#include "common/core/TextDecoding.h"
#include "courseadmin/TextPlausibility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace courseadmin::check {
namespace {

QString LineText(int line) {
    return u"строка "_s + QString::number(line);
}

// The line a name was first seen on; this one when it is new.
template <class Key>
int FirstLine(QHash<Key, int>& seen, const Key& key, int line) {
    const auto found = seen.constFind(key);
    if (found != seen.constEnd()) {
        return *found;
    }
    seen.insert(key, line);
    return line;
}

// A file that can't be opened gives an empty array, the same as an empty file. CheckPageImages
// then finds no tags in it and adds nothing to the report.
QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

std::optional<qint64> QuestionSectionNumber(const QString& section) {
    // The shortest name that passes is the letter and one digit. "q" alone, "q0" and "q07" all
    // stop here and count as ordinary sections.
    if (section.size() < 2 || section[0].toLower() != u'q' || section[1] == u'0') {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = section.mid(1).toLongLong(&ok);
    // Printing the number back must give the same text. "q+5" parses as 5 but prints as "5", not
    // "+5", so it is refused, and a number too large for qint64 clears ok.
    if (!ok || section.mid(1) != QString::number(number)) {
        return std::nullopt;
    }
    return number;
}

IniLayoutCheck::IniLayoutCheck(const QString& fileName, const QString& readBy, Report& report)
    : fileName_(fileName), readBy_(readBy), report_(report) {}

void IniLayoutCheck::takeEncoding(const common::ConfigLineReader& reader) {
    // Bytes that are valid UTF-8 are never foreign: only a Windows-1251 file is looked at again.
    if (reader.encoding() != common::TextEncoding::Windows1251) {
        return;
    }
    if (const auto foreign = ForeignEncodingOfFile(fileName_)) {
        report_.add(fileName_, u"файл не в UTF-8 и не в Windows-1251 (похоже на "_s + *foreign +
                                   u"): "_s + readBy_ +
                                   u" читает его как Windows-1251, и русские буквы будут "
                                   u"искажены; сохраните его в UTF-8"_s);
    }
}

void IniLayoutCheck::take(const common::ConfigLineReader::Line& line) {
    using Kind = common::ConfigLineReader::Kind;
    if (line.kind == Kind::Section) {
        section_ = line.name;
        // A key counts as repeated only within one section, so the same key under the next section
        // starts afresh.
        keys_.clear();
        const std::optional<qint64> number = QuestionSectionNumber(section_);
        const int first = number ? FirstLine(questionSections_, *number, line.number)
                                 : FirstLine(otherSections_, section_.toCaseFolded(), line.number);
        skipping_ = first != line.number;
        if (skipping_) {
            report_.add(fileName_, LineText(line.number) + u": второй раздел ["_s + section_ +
                                       u"] (первый - "_s + LineText(first) + u"): "_s + readBy_ +
                                       u" читает только первый, ключи этого не действуют"_s);
        }
        return;
    }
    // Entries of a repeated section are passed over because the section itself has been reported.
    // Entries before the first section have no section name to be checked under.
    if (line.kind != Kind::Entry || skipping_ || section_.isEmpty()) {
        return;
    }
    const QString folded = line.name.toCaseFolded();
    // The stored line is never replaced, so a third copy of a key is also reported against the
    // first one.
    if (const auto found = keys_.constFind(folded); found != keys_.constEnd()) {
        report_.add(fileName_, LineText(line.number) + u": второй ключ \""_s + line.name +
                                   u"\" в ["_s + section_ + u"] (первый - "_s + LineText(*found) +
                                   u"): "_s + readBy_ + u" берёт значение первого"_s);
    } else {
        keys_.insert(folded, line.number);
    }
}

void CheckIniLayout(const QString& fileName, const QString& readBy, Report& report) {
    common::ConfigLineReader reader(fileName);
    IniLayoutCheck layout(fileName, readBy, report);
    layout.takeEncoding(reader);
    common::ConfigLineReader::Line line;
    while (reader.next(line)) {
        layout.take(line);
    }
}

void CheckPageImages(const QString& page, const QString& question, Report& report) {
    const QString html = common::DecodeText(ReadBytes(page));
    // The value lands in group 1 when in double quotes, group 2 in single quotes and group 3
    // without quotes. [^>] keeps the search for src inside the one tag.
    static const QRegularExpression kImage(
        u"<img\\b[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QDir folder = QFileInfo(page).absoluteDir();
    for (auto match = kImage.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        // An empty src="" leaves groups 1 and 2 empty and falls through to group 3, which is empty
        // too; the test below then skips the tag.
        const QString src = !m.captured(1).isEmpty()   ? m.captured(1)
                            : !m.captured(2).isEmpty() ? m.captured(2)
                                                       : m.captured(3);
        const QUrl url(src);
        if (src.isEmpty() || (url.isValid() && !url.scheme().isEmpty() &&
                              url.scheme().compare(u"file"_s, Qt::CaseInsensitive) != 0)) {
            continue; // data: and addresses are not files beside the page
        }
        // "my%20fig.png" must become "my fig.png" to match the name on disk. Taking only the path
        // also drops a query, so "fig.png?v=2" is looked up as "fig.png".
        const QString path = url.scheme().isEmpty() ? QUrl::fromPercentEncoding(url.path().toUtf8())
                                                    : url.toLocalFile();
        // Relative names are resolved against the page's own folder, as a browser does, and not
        // against the folder the check was started from.
        const QString full = QDir::isAbsolutePath(path) ? path : folder.filePath(path);
        if (!QFileInfo(full).isFile()) {
            const int line = int(html.left(m.capturedStart()).count(u'\n')) + 1;
            report.add(page, LineText(line) + u": рисунка "_s + QDir::cleanPath(full) +
                                 u" нет (страница вопроса "_s + question + u")"_s);
        }
    }
}

} // namespace courseadmin::check
