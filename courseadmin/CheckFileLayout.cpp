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
#include <map>

using namespace Qt::StringLiterals;

namespace courseadmin::check {
namespace {

QString LineText(int line) {
    return u"строка "_s + QString::number(line);
}

QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void CheckIniLayout(const QString& fileName, const QString& readBy, Report& report) {
    const QByteArray bytes = ReadBytes(fileName);
    if (const auto foreign = ForeignEncoding(bytes)) {
        report.add(fileName, u"файл не в UTF-8 и не в Windows-1251 (похоже на "_s + *foreign +
                                 u"): "_s + readBy +
                                 u" читает его как Windows-1251, и русские буквы будут "
                                 u"искажены; сохраните его в UTF-8"_s);
    }
    const QStringList lines = common::DecodeText(bytes).split(u'\n');
    std::map<QString, int> sections; // case-folded name, first line
    std::map<QString, int> keys;     // in the current section
    QString section;
    bool skipping = false; // inside a repeated section: its keys are never read
    for (int i = 0; i < lines.size(); ++i) {
        const QStringView text = QStringView(lines[i]).trimmed();
        const int line = i + 1;
        if (text.isEmpty() || text.front() == u';') {
            continue;
        }
        if (text.front() == u'[') {
            const qsizetype close = text.indexOf(u']');
            if (close <= 0) {
                continue;
            }
            section = text.sliced(1, close - 1).trimmed().toString();
            keys.clear();
            const auto [found, first] = sections.emplace(section.toCaseFolded(), line);
            skipping = !first;
            if (skipping) {
                report.add(fileName, LineText(line) + u": второй раздел ["_s + section +
                                         u"] (первый - "_s + LineText(found->second) + u"): "_s +
                                         readBy +
                                         u" читает только первый, ключи этого не действуют"_s);
            }
            continue;
        }
        const qsizetype equals = text.indexOf(u'=');
        if (equals < 0 || skipping || section.isEmpty()) {
            continue;
        }
        const QString key = text.first(equals).trimmed().toString();
        const auto [found, first] = keys.emplace(key.toCaseFolded(), line);
        if (!first) {
            report.add(fileName, LineText(line) + u": второй ключ \""_s + key + u"\" в ["_s +
                                     section + u"] (первый - "_s + LineText(found->second) +
                                     u"): "_s + readBy + u" берёт значение первого"_s);
        }
    }
}

void CheckQuestionsBeyondDraw(const QString& fileName, const QStringList& sectionNames,
                              qint32 nQuestions, Report& report) {
    qint64 first = 0;
    qint64 count = 0;
    qint64 highest = 0;
    for (const QString& section : sectionNames) {
        if (section.size() < 2 || section[0].toLower() != u'q' || section[1] == u'0') {
            continue;
        }
        bool ok = false;
        const qint64 number = section.mid(1).toLongLong(&ok);
        if (!ok || section.mid(1) != QString::number(number)) {
            continue;
        }
        highest = std::max(highest, number);
        if (number >= nQuestions) {
            first = count == 0 ? number : std::min(first, number);
            ++count;
        }
    }
    if (count == 0) {
        return;
    }
    // The line of the first section never drawn, for the teacher to find it.
    int at = 0;
    const QStringList lines = common::DecodeText(ReadBytes(fileName)).split(u'\n');
    for (int i = 0; i < lines.size() && at == 0; ++i) {
        const QStringView text = QStringView(lines[i]).trimmed();
        const qsizetype close = text.indexOf(u']');
        if (text.startsWith(u'[') && close > 0 &&
            text.sliced(1, close - 1)
                    .trimmed()
                    .compare(u"q"_s + QString::number(first), Qt::CaseInsensitive) == 0) {
            at = i + 1;
        }
    }
    const QString which = (at > 0 ? LineText(at) + u": "_s : QString()) +
                          (count == 1 ? u"вопрос [q"_s + QString::number(first) + u"]"_s
                                      : u"вопросы с номерами от "_s + QString::number(first) +
                                            u" ("_s + QString::number(count) + u")"_s);
    report.add(fileName, which + u" тест никогда не задаёт: NQuestions = "_s +
                             QString::number(nQuestions) +
                             u", а тест выбирает вопросы от 1 до NQuestions - 1; чтобы задавался "
                             u"и вопрос "_s +
                             QString::number(highest) + u", нужно NQuestions="_s +
                             QString::number(highest + 1));
}

void CheckPageImages(const QString& page, const QString& question, Report& report) {
    const QString html = common::DecodeText(ReadBytes(page));
    static const QRegularExpression kImage(
        u"<img\\b[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QDir folder = QFileInfo(page).absoluteDir();
    for (auto match = kImage.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const QString src = !m.captured(1).isEmpty()   ? m.captured(1)
                            : !m.captured(2).isEmpty() ? m.captured(2)
                                                       : m.captured(3);
        const QUrl url(src);
        if (src.isEmpty() || (url.isValid() && !url.scheme().isEmpty() &&
                              url.scheme().compare(u"file"_s, Qt::CaseInsensitive) != 0)) {
            continue; // data: and addresses are not files beside the page
        }
        const QString path = url.scheme().isEmpty() ? QUrl::fromPercentEncoding(url.path().toUtf8())
                                                    : url.toLocalFile();
        const QString full = QDir::isAbsolutePath(path) ? path : folder.filePath(path);
        if (!QFileInfo(full).isFile()) {
            const int line = int(html.left(m.capturedStart()).count(u'\n')) + 1;
            report.add(page, LineText(line) + u": рисунка "_s + QDir::cleanPath(full) +
                                 u" нет (страница вопроса "_s + question + u")"_s);
        }
    }
}

} // namespace courseadmin::check
