/*
 * Turns a finished LessonJournalAnalysis into HTML and CSV. The HTML goes lesson by lesson through
 * a table of students, a table of problems by variant, a comparison of variants and a bar chart;
 * the CSV functions collect rows of strings and leave quoting, separators and encoding to one
 * shared writer. Nothing here changes the analysis, and since its maps are sorted, the rows come
 * out ordered by lesson and then by the rest of the key.
 */
#include "courseadmin/LessonReportPage.h"

#include "courseadmin/ReportPage.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>
#include <set>

using namespace Qt::StringLiterals;

namespace courseadmin::report {
namespace {

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// No checks gives a dash, which keeps "nobody tried" apart from a true 0 %.
QString Share(const ShareCount& count) {
    const auto share = count.share();
    return share ? RussianNumber(100.0 * *share, 1) + u" %"_s : u"—"_s;
}

// Escapes the text itself, so callers pass plain text; markup passed here would be shown as
// characters. Names typed by students reach the page through this function.
QString Cell(const QString& text, bool number = true) {
    return (number ? u"<td class=\"n\">"_s : u"<td>"_s) + Escaped(text) + u"</td>"_s;
}

// Lessons are taken from the problem cells, so one whose rows had no verdict at all gets no
// tables, though its checks are in the total.
std::set<int> Lessons(const LessonJournalAnalysis& a) {
    std::set<int> lessons;
    for (const auto& [key, cell] : a.cells()) {
        lessons.insert(std::get<0>(key));
    }
    return lessons;
}

std::set<int> Variants(const LessonJournalAnalysis& a, int lesson) {
    std::set<int> variants;
    for (const auto& [key, cell] : a.cells()) {
        if (std::get<0>(key) == lesson) {
            variants.insert(std::get<2>(key));
        }
    }
    return variants;
}

// Problems x variants: a group of bars per variant, a bar per problem (share at first checks).
QString ProblemVariantChart(const LessonJournalAnalysis& a, int lesson) {
    // The chart takes ownership of the series and axes added to it, and the series of its bar
    // sets, so none of them is deleted here.
    auto* chart = new QChart;
    auto* series = new QBarSeries;
    const std::set<int> variants = Variants(a, lesson);
    QStringList categories;
    for (const int variant : variants) {
        categories << u"вариант "_s + QString::number(variant);
    }
    // One bar set per problem, with its values in the order of the variants. That order must be
    // the order of the categories above, since a bar finds its group by position alone.
    for (int problem = 1; problem <= a.problemCount(lesson); ++problem) {
        auto* set = new QBarSet(u"задача "_s + QString::number(problem));
        for (const int variant : variants) {
            const auto it = a.cells().find({lesson, problem, variant});
            // A problem never met in this variant and one without first checks both draw as 0. A
            // value has to be appended even then, or the later bars would slide into the wrong
            // variant's group.
            const auto share = it == a.cells().end() ? std::nullopt : it->second.first.share();
            // Rounds the percentage to one decimal: 2 of 3 is 0.6667, then 666.7, then 667, then
            // 66.7.
            set->append(share ? std::round(1000.0 * *share) / 10.0 : 0.0);
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    // A fixed scale keeps the charts of different lessons comparable; six ticks over 0 to 100 put
    // a line at every 20.
    y->setRange(0, 100);
    y->setTickCount(6);
    y->setLabelFormat(u"%.0f"_s);
    y->setTitleText(u"% решивших с первой проверки"_s);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return InlineChartSvg(chart,
                          u"Занятие "_s + QString::number(lesson) +
                              u": доля решивших задачу с первой проверки по вариантам"_s,
                          QSize(720, 360));
}

QString CsvText(QString text, QChar separator) {
    // A text a spreadsheet would take for a formula stays text.
    if (!text.isEmpty() && QStringView(u"=+-@").contains(text.front())) {
        text.prepend(u'\'');
    }
    // Quoting comes after the apostrophe, so the apostrophe ends up inside the quotes. Inner
    // quotes are doubled before the outer pair is added: a"b becomes "a""b".
    if (text.contains(separator) || text.contains(u'"') || text.contains(u'\n')) {
        text.replace(u"\""_s, u"\"\""_s);
        text = u'"' + text + u'"';
    }
    return text;
}

QString CsvShare(const ShareCount& count, bool russian) {
    const auto share = count.share();
    if (!share) {
        return {};
    }
    QString text = QString::number(*share, 'f', 4);
    // The decimal comma does not clash with the separator, because the Russian format separates
    // fields by ';'.
    return russian ? text.replace(u'.', u',') : text;
}

QByteArray Csv(const QList<QStringList>& lines, CsvFormat format) {
    const bool russian = format == CsvFormat::Russian;
    const QChar separator = russian ? u';' : u',';
    // The three bytes are the UTF-8 byte order mark, by which a spreadsheet recognises the
    // encoding of Cyrillic text.
    QByteArray bytes = russian ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const QStringList& line : lines) {
        QStringList fields;
        for (const QString& field : line) {
            fields << CsvText(field, separator);
        }
        bytes += fields.join(separator).toUtf8() + "\r\n";
    }
    return bytes;
}

} // namespace

// Returns a fragment without html or body tags, so it can be placed in a larger page. An empty
// analysis yields the heading and one sentence, with no tables.
QString LessonsSection(const LessonJournalAnalysis& a, const QString& where) {
    QString html = u"<h2>Практические занятия</h2>\n<p>Журнал: "_s + Escaped(where) +
                   u"; проверок: "_s + QString::number(a.checks()) + u"</p>\n"_s;
    if (a.checks() == 0) {
        return html + u"<p>В журнале нет проверок.</p>\n"_s;
    }
    // Computed once before the loop, because each call goes through all the cells of all the
    // lessons.
    const auto variants = a.variants();
    for (const int lesson : Lessons(a)) {
        const QString name = u"Занятие "_s + QString::number(lesson);
        html += u"<h2>"_s + name +
                u": студенты</h2>\n<table>\n<tr><th>Студент</th>"_s
                u"<th>Проверок</th><th>Лучшая</th><th>Дата лучшей</th><th>Последняя</th>"_s
                u"<th>Дата последней</th><th>Вариант последней</th></tr>\n"_s;
        const QString of = u" из "_s + QString::number(a.problemCount(lesson));
        for (const auto& [key, s] : a.students()) {
            if (key.first != lesson) {
                continue;
            }
            // Rows without a name are gathered under one empty key, which is shown as a single "не
            // указан" student.
            html += u"<tr>"_s + Cell(key.second.isEmpty() ? u"(не указан)"_s : key.second, false) +
                    Cell(QString::number(s.checks)) + Cell(QString::number(s.best) + of) +
                    Cell(s.bestDate.toString(u"dd.MM.yyyy"_s)) +
                    Cell(QString::number(s.last) + of) +
                    Cell(s.lastDate.toString(u"dd.MM.yyyy"_s)) +
                    Cell(QString::number(s.lastVariant)) + u"</tr>\n"_s;
        }
        html += u"</table>\n<h2>"_s + name +
                u": задачи по вариантам</h2>\n<table>\n<tr><th>Задача</th><th>Вариант</th>"_s
                u"<th>Первых проверок</th><th>Решили с первой</th><th>Проверок</th>"_s
                u"<th>Решено</th></tr>\n"_s;
        for (const auto& [key, cell] : a.cells()) {
            if (std::get<0>(key) != lesson) {
                continue;
            }
            html += u"<tr>"_s + Cell(QString::number(std::get<1>(key))) +
                    Cell(QString::number(std::get<2>(key))) +
                    Cell(QString::number(cell.first.checks)) + Cell(Share(cell.first)) +
                    Cell(QString::number(cell.all.checks)) + Cell(Share(cell.all)) + u"</tr>\n"_s;
        }
        html += u"</table>\n<table>\n<tr><th>Вариант</th><th>Решено задач с первой "_s
                u"проверки</th><th>У остальных вариантов</th><th>z</th><th>Отметка</th></tr>\n"_s;
        // A variant that has nothing to be compared with, for example the lesson's only one, shows
        // a dash for the others and z as 0,00, the default that variants() leaves.
        for (const auto& [key, v] : variants) {
            if (key.first != lesson) {
                continue;
            }
            html +=
                u"<tr>"_s + Cell(QString::number(key.second)) + Cell(Share(v.problems)) +
                Cell(v.othersShare ? RussianNumber(100.0 * *v.othersShare, 1) + u" %"_s : u"—"_s) +
                Cell(RussianNumber(v.z, 2)) +
                (v.flagged ? u"<td class=\"flags\">трудный вариант</td>"_s : u"<td></td>"_s) +
                u"</tr>\n"_s;
        }
        html += u"</table>\n"_s + ProblemVariantChart(a, lesson);
    }
    return html;
}

// Wraps LessonsSection in a complete document with the report's style inside it, so the page needs
// no separate style sheet.
QString LessonsPage(const LessonJournalAnalysis& a, const QString& where) {
    return u"<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
           u"<title>Практические занятия</title>\n<style>"_s +
           ReportStyle() +
           u"</style>\n</head>\n<body>\n<h1>Результаты практических занятий</h1>\n"_s +
           LessonsSection(a, where) + u"</body>\n</html>\n"_s;
}

QByteArray LessonProblemsCsv(const LessonJournalAnalysis& a, CsvFormat format) {
    const bool russian = format == CsvFormat::Russian;
    QList<QStringList> lines{{u"Занятие"_s, u"Задача"_s, u"Вариант"_s, u"Первых проверок"_s,
                              u"Решили с первой"_s, u"Доля с первой"_s, u"Проверок"_s, u"Решено"_s,
                              u"Доля"_s, u"Отметка варианта"_s}};
    const auto variants = a.variants();
    for (const auto& [key, cell] : a.cells()) {
        const auto [lesson, problem, variant] = key;
        // The variant's flag is looked up for each problem, so "hard" repeats on every problem row
        // of a flagged variant; it judges the variant as a whole, not that problem.
        const auto v = variants.find({lesson, variant});
        lines << QStringList{QString::number(lesson),
                             QString::number(problem),
                             QString::number(variant),
                             QString::number(cell.first.checks),
                             QString::number(cell.first.solved),
                             CsvShare(cell.first, russian),
                             QString::number(cell.all.checks),
                             QString::number(cell.all.solved),
                             CsvShare(cell.all, russian),
                             v != variants.end() && v->second.flagged ? u"hard"_s : QString()};
    }
    return Csv(lines, format);
}

// Unlike the HTML table, an empty name stays an empty field here, and results are bare numbers
// without the lesson's problem count.
QByteArray LessonStudentsCsv(const LessonJournalAnalysis& a, CsvFormat format) {
    QList<QStringList> lines{{u"Занятие"_s, u"Студент"_s, u"Проверок"_s, u"Лучшая"_s,
                              u"Дата лучшей"_s, u"Последняя"_s, u"Дата последней"_s,
                              u"Вариант последней"_s}};
    for (const auto& [key, s] : a.students()) {
        lines << QStringList{QString::number(key.first),
                             key.second,
                             QString::number(s.checks),
                             QString::number(s.best),
                             s.bestDate.toString(u"dd.MM.yyyy"_s),
                             QString::number(s.last),
                             s.lastDate.toString(u"dd.MM.yyyy"_s),
                             QString::number(s.lastVariant)};
    }
    return Csv(lines, format);
}

} // namespace courseadmin::report
