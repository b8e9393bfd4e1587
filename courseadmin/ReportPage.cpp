/*
 * Builds the HTML page of a test's item analysis as one string: ReportPage appends the head and
 * then the section parts in page order. Counts and statistics come from ItemAnalysis and
 * ResultSummary; here they are turned into shares, sorted, formatted and escaped. Charts share one
 * path: a helper builds a QChart on the heap, ChartSvg lays it out in a scene of its own, paints
 * it to SVG and returns a figure element that goes straight into the page. Between calls only a
 * constant locale and a constant regular expression are kept.
 */
#include "courseadmin/ReportPage.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QStringList>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace courseadmin::report {
namespace {

// The default size of a chart; QuestionChart takes only the width from it and works out its own
// height.
constexpr QSize kChartSize(720, 320);

// Escapes quotes as well as angle brackets and ampersands, so the result fits both element text
// and a double-quoted attribute such as the aria-label in ChartSvg.
QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A dash stands for a share of nothing, which also avoids a division by zero. For example, 7 of 8
// gives 87,5 %, and 0 of 8 gives 0,0 %.
QString Percent(qint64 part, qint64 whole) {
    return whole == 0 ? u"—"_s : RussianNumber(100.0 * double(part) / double(whole), 1) + u" %"_s;
}

// A missing value becomes an empty cell, so a statistic that could not be computed is not mistaken
// for a zero.
QString Optional(const std::optional<double>& value, int decimals) {
    return value ? RussianNumber(*value, decimals) : QString();
}

// Built on the first call and then shared by every chart; the reference stays valid until the
// program ends.
const QLocale& ChartLocale() {
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// The chart as inline SVG: laid out in a scene of its own and painted into Qt's SVG generator.
QString ChartSvg(QChart* chart, const QString& title, QSize size = kChartSize) {
    // Being a local, the scene is destroyed on return and deletes the chart with it.
    QGraphicsScene scene;
    // The scene is painted once, so an animated chart could be caught halfway through its
    // transition.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(title);
    chart->setTheme(QChart::ChartThemeLight);
    chart->setBackgroundRoundness(0);
    chart->setLocalizeNumbers(true); // axis and bar labels with a decimal comma
    chart->setLocale(ChartLocale());
    scene.addItem(chart); // the scene owns the chart from here on
    // The scene rectangle, the SVG size and the view box all use this same size, so painting is
    // one to one: a scene unit is an SVG unit.
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    // The chart lays out its axes and series on events; a long axis needs a second pass to give
    // its labels their room.
    for (int pass = 0; pass < 3; ++pass) {
        // This runs whatever is pending in the whole application, not only the chart's events, so
        // a caller with timers or windows of its own may be re-entered here.
        QApplication::processEvents();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    {
        // The inner block matters: the generator completes the document when painting ends, which
        // happens in the painter's destructor. Reading the buffer before the closing brace would
        // give incomplete SVG.
        QPainter painter(&svg);
        scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    }
    const QString text = QString::fromUtf8(buffer.data());
    // Inline in the page: the element alone, without the file's XML prolog.
    const qsizetype start = text.indexOf(u"<svg"_s);
    // If no svg tag is found, the element is empty and the caller gets an empty figure instead of
    // an error.
    QString element = start < 0 ? QString() : text.mid(start);
    // An SVG element inside HTML is in the SVG namespace without declaring it: the page then
    // names no address at all.
    static const QRegularExpression kNamespaces(u"\\s+xmlns(:\\w+)?=\"[^\"]*\""_s);
    // Declarations go first and the label is added afterwards, so the pattern never runs over the
    // attribute text inserted in the next step.
    element.replace(kNamespaces, QString());
    element.replace(u"<svg "_s, u"<svg role=\"img\" aria-label=\""_s + Escaped(title) + u"\" "_s);
    return u"<figure>"_s + element + u"</figure>\n"_s;
}

// Bar labels are rounded to `decimals`.
QString BarChart(const QString& title, const QStringList& categories, const QList<qreal>& values,
                 const QString& valueTitle, qreal max, int decimals = 1) {
    // None of these raw pointers is deleted here: the series takes the set, the chart takes the
    // series and axes, and the scene in ChartSvg takes the chart.
    auto* chart = new QChart;
    auto* set = new QBarSet(valueTitle);
    for (const qreal value : values) {
        // Rounding happens on the value itself because the label precision below counts
        // significant digits, not decimals. With one decimal, 66.666 becomes 66.7, which fits in
        // four digits.
        const double scale = std::pow(10.0, decimals);
        set->append(std::round(value * scale) / scale);
    }
    set->setColor(QColor(0x2f, 0x6d, 0xb5));
    set->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(4);
    // The series has to be in the chart before attachAxis is called, and so does the axis;
    // otherwise Qt does not attach them and the bars are not scaled to the axis.
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    y->setRange(0, max);
    // Six ticks make five intervals: a max of 15 gives steps of 3, and 100 gives steps of 20. A
    // max that is not a multiple of 5 would put fractions on ticks whose labels have no decimals.
    y->setTickCount(6); // max is a multiple of 5 (or 100): whole numbers at every tick
    y->setTitleText(valueTitle);
    y->setLabelFormat(u"%.0f"_s);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->hide();
    return ChartSvg(chart, title);
}

// One series per question so that each point carries its question's number as its label.
QString FacilityDiscriminationChart(const ItemAnalysis& analysis) {
    auto* chart = new QChart;
    auto* x = new QValueAxis;
    // Both axes are fixed to the full range of their measure instead of fitting the points, so
    // charts of different tests can be compared by eye. Eleven ticks give steps of 0.1 here, and
    // nine give steps of 0.25 on the vertical axis.
    x->setRange(0, 1);
    x->setTickCount(11);
    x->setLabelFormat(u"%.1f"_s);
    x->setTitleText(u"доля верных ответов"_s);
    chart->addAxis(x, Qt::AlignBottom);
    auto* y = new QValueAxis;
    y->setRange(-1, 1);
    y->setTickCount(9);
    y->setLabelFormat(u"%.2f"_s);
    y->setTitleText(u"различающая способность"_s);
    chart->addAxis(y, Qt::AlignLeft);
    for (const auto& [number, q] : analysis.questions()) {
        const auto d = q.discrimination();
        // A question without a discrimination value has no vertical position, so it gets no point;
        // it still has its row in the question table.
        if (!d) {
            continue;
        }
        auto* series = new QScatterSeries;
        series->setName(QString::number(number));
        series->setMarkerSize(9);
        // The colour follows q.negative() and not the sign of the plotted value. The caption in
        // ReportPage describes red as significantly negative, so the two must be changed together.
        series->setColor(q.negative() ? QColor(0xb5, 0x2f, 0x2f) : QColor(0x2f, 0x6d, 0xb5));
        series->append(q.facility(), *d);
        // The format could hold placeholders for the coordinates; a plain number has none and is
        // printed as it is beside the point.
        series->setPointLabelsFormat(QString::number(number));
        series->setPointLabelsVisible(true);
        series->setPointLabelsColor(Qt::black);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    chart->legend()->hide();
    return ChartSvg(chart, u"Трудность и различающая способность вопросов"_s);
}

// A table's date (YYYY-MM-DD) as a Russian reader writes it; other keys as they are.
QString DisplayKey(const QString& key) {
    // Parsing doubles as the test for a date: a group name or an impossible date gives an invalid
    // QDate and the key is shown unchanged. This lets one function serve both the group and the
    // date tables.
    const QDate date = QDate::fromString(key, u"yyyy-MM-dd"_s);
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : key;
}

// Rows follow the map's key order. Dates are keyed year first, so this order is also
// chronological, and they are turned into day-first form only while printing. The head is inserted
// as markup without escaping, so pass literal text only.
QString PassTable(const QString& head, const std::map<QString, PassCount>& rows) {
    QString html =
        u"<table><thead><tr><th>"_s + head +
        u"</th><th>попыток</th><th>сдали</th><th>доля сдавших</th></tr></thead><tbody>"_s;
    for (const auto& [key, count] : rows) {
        html += u"<tr><td>"_s + Escaped(key.isEmpty() ? u"(не указана)"_s : DisplayKey(key)) +
                u"</td><td class=\"n\">"_s + QString::number(count.attempts) +
                u"</td><td class=\"n\">"_s + QString::number(count.passed) +
                u"</td><td class=\"n\">"_s + Percent(count.passed, count.attempts) +
                u"</td></tr>"_s;
    }
    return html + u"</tbody></table>\n"_s;
}

// Takes the same map as PassTable, so bars stand in the order of the table's rows. The percentage
// is computed unrounded and BarChart rounds it: 2 of 3 is drawn and labelled as 66.7.
QString PassChart(const QString& title, const std::map<QString, PassCount>& rows) {
    QStringList categories;
    QList<qreal> values;
    for (const auto& [key, count] : rows) {
        categories << (key.isEmpty() ? u"—"_s : DisplayKey(key));
        values << (count.attempts == 0 ? 0.0
                                       : 100.0 * double(count.passed) / double(count.attempts));
    }
    return BarChart(title, categories, values, u"% сдавших"_s, 100);
}

// The flags spelled out for the teacher.
QString FlagsText(const QuestionStats& q, bool longest) {
    QStringList texts;
    // Flags gives its marks as one string separated by spaces; with no marks the list is empty and
    // so is the returned text. A mark that no branch below knows is dropped silently, so a new one
    // needs a branch here.
    for (const QString& flag : Flags(q, longest).split(u' ', Qt::SkipEmptyParts)) {
        if (flag == u"few"_s) {
            texts << u"мало ответов: меньше "_s + QString::number(kMinAnswers) +
                         u", показатели ненадёжны"_s;
        } else if (flag == u"easy"_s) {
            texts << u"лёгкий: верно более 90 % ответов"_s;
        } else if (flag == u"hard"_s) {
            texts << u"трудный: верно менее 20 % ответов"_s;
        } else if (flag == u"negative"_s) {
            texts << u"отрицательная различающая способность: сильные ошибаются чаще слабых "
                     u"(значимо: весь 95-процентный интервал ниже нуля)"_s;
        } else if (flag.startsWith(u"unused:"_s)) {
            // Seven is the length of the prefix "unused:", so "unused:3" yields "3". Changing the
            // prefix means changing this number too.
            texts << u"вариант "_s + flag.mid(7) + u" не выбрал никто"_s;
        } else if (flag == u"longest"_s) {
            texts << u"верный вариант — единственный самый длинный"_s;
        }
    }
    return texts.join(u"; "_s);
}

// Shared by ReportPage and ReportStyle. The class and id names must match the markup written
// below. The print rules stand after the screen rules they override, because with equal
// specificity the later rule wins; moving them up would bring back the screen margin and font
// size.
const char* const kStyle = R"(
body { font-family: "Liberation Sans", Arial, sans-serif; margin: 24px; color: #111; max-width: 1100px; }
h1 { font-size: 22px; } h2 { font-size: 18px; margin-top: 28px; border-bottom: 1px solid #999; }
table { border-collapse: collapse; margin: 8px 0; font-size: 13px; }
#questiontable { font-size: 12px; } td.text { min-width: 12em; } td.flags { min-width: 9em; }
@media print { #questiontable { font-size: 9px; } }
th, td { border: 1px solid #bbb; padding: 3px 6px; vertical-align: top; }
th { background: #eef2f7; } td.n { text-align: right; white-space: nowrap; }
td.flags { color: #8a1c1c; } figure { margin: 8px 0; } svg { max-width: 100%; height: auto; }
table.summary th { text-align: left; } td.right { font-weight: bold; background: #e3f1e3; }
@media print { h2 { break-after: avoid; } figure, tr { break-inside: avoid; } body { margin: 0; } }
)";

} // namespace

// The digits are made from the absolute value and the sign is added last, so a value that rounds
// to zero loses its minus. With one decimal, -0.04 gives "0,0" since all its characters are zeros
// or the comma, while -0.06 gives "−0,1".
QString RussianNumber(double value, int decimals) {
    QString text = QString::number(std::abs(value), 'f', decimals).replace(u'.', u',');
    const bool zero = text.count(u'0') + text.count(u',') == text.size();
    return value < 0 && !zero ? u"−"_s + text : text;
}

namespace {

// Both strings go into the markup unescaped; a caller with text from outside has to pass it
// through Escaped first.
QString Row(const QString& head, const QString& value) {
    return u"<tr><th>"_s + head + u"</th><td class=\"n\">"_s + value + u"</td></tr>"_s;
}

// Joins the first three parts of the key; the fourth is shown by StudentsSection in its own group
// column.
QString StudentName(const StudentKey& key) {
    return QStringList{std::get<0>(key), std::get<1>(key), std::get<2>(key)}.join(u' ');
}

// Mixes two sources: attempts and students come from the analysis, while passes and grades come
// from the result records. Their totals are printed separately because nothing here makes them
// agree.
QString SummarySection(const PageInput& in) {
    const ResultSummary& s = *in.summary;
    const ItemAnalysis& a = *in.analysis;
    const std::vector<StudentAttempts> students = a.students();
    // Students with 1, 2 and 4 attempts give a greatest of 4 and a sum of 7, so the mean is shown
    // as 2,33. With no students the greatest stays 0 and the mean is a dash.
    qint64 most = 0;
    qint64 begun = 0;
    for (const StudentAttempts& student : students) {
        most = std::max(most, student.attempts);
        begun += student.attempts;
    }
    QString html = u"<h2>Сводка</h2>\n<table class=\"summary\"><tbody>"_s;
    html += Row(u"Попыток"_s, QString::number(a.attempts()));
    html += Row(u"Законченных попыток"_s, QString::number(a.finishedAttempts()));
    html += Row(u"Незаконченных (брошенных) попыток"_s, QString::number(a.unfinishedAttempts()));
    html += Row(u"Студентов"_s, QString::number(qint64(students.size())));
    html +=
        Row(u"Попыток на студента: в среднем"_s,
            students.empty() ? u"—"_s : RussianNumber(double(begun) / double(students.size()), 2));
    html += Row(u"Попыток на студента: наибольшее"_s, QString::number(most));
    html += Row(u"Записей о результате"_s, QString::number(s.attempts()));
    html +=
        Row(u"Сдали"_s, QString::number(s.passed()) + u" из "_s + QString::number(s.attempts()) +
                            u" ("_s + Percent(s.passed(), s.attempts()) + u")"_s);
    html += Row(u"Тест сдан при числе ошибок не более"_s, QString::number(s.nErrors()));
    html += Row(u"Средняя оценка"_s, s.attempts() == 0 ? u"—"_s : RussianNumber(s.meanGrade(), 2));
    qint64 answers = 0;
    for (const auto& [number, q] : a.questions()) {
        answers += q.asked;
    }
    html += Row(u"Ответов в показателях вопросов"_s, QString::number(answers) + u" в "_s +
                                                         QString::number(a.itemAttempts()) +
                                                         u" попытках"_s);
    return html + u"</tbody></table>\n"_s;
}

QString ScoreSection(const ItemAnalysis& a) {
    const ScoreStats st = a.scores();
    // With no attempts in the calculation the figures would be meaningless, so a dash is shown.
    // Alpha and the standard error have their own "no value" state and go through Optional, which
    // leaves the cell blank.
    const auto value = [&](double v, int decimals) {
        return st.n == 0 ? u"—"_s : RussianNumber(v, decimals);
    };
    QString html = u"<h2>Баллы законченных попыток</h2>\n<p>Балл — число верных ответов из "_s +
                   QString::number(a.options().testLength) +
                   u". Формулы показателей — в README пакета.</p>\n"_s;
    html += u"<table class=\"summary\" id=\"scores\"><tbody>"_s;
    html += Row(u"Попыток в расчёте"_s, QString::number(st.n));
    html += Row(u"Среднее"_s, value(st.mean, 2));
    html += Row(u"Медиана"_s, value(st.median, 1));
    html += Row(u"Стандартное отклонение"_s, value(st.sd, 2));
    html += Row(u"Асимметрия"_s, value(st.skewness, 3));
    html += Row(u"Эксцесс"_s, value(st.kurtosis, 3));
    html += Row(u"Надёжность KR-20 (альфа Кронбаха)"_s, Optional(st.alpha, 3));
    html += Row(u"Стандартная ошибка измерения"_s, Optional(st.sem, 2));
    html += u"</tbody></table>\n"_s;
    html += u"<table id=\"distribution\"><thead><tr><th>верных ответов</th><th>попыток</th>"
            u"</tr></thead><tbody>"_s;
    QStringList categories;
    QList<qreal> counts;
    // Starting from 1 keeps the axis from collapsing when every count is zero: 1.15 / 5 rounds up
    // to 1, and the axis ends at 5.
    qreal max = 1;
    for (std::size_t k = 0; k < st.distribution.size(); ++k) {
        html += u"<tr><td class=\"n\">"_s + QString::number(k) + u"</td><td class=\"n\">"_s +
                QString::number(st.distribution[k]) + u"</td></tr>"_s;
        categories << QString::number(k);
        counts << qreal(st.distribution[k]);
        max = std::max(max, counts.back());
    }
    html += u"</tbody></table>\n"_s;
    // The maximum gets 15 % of headroom for the labels above the bars and is then rounded up to a
    // multiple of 5, as BarChart's ticks need. A largest count of 20 gives 23, so the axis ends at
    // 25.
    html += BarChart(u"Число попыток по числу верных ответов"_s, categories, counts, u"попыток"_s,
                     std::ceil(max * 1.15 / 5) * 5);
    return html;
}

QString StudentsSection(const ItemAnalysis& a) {
    std::vector<StudentAttempts> students = a.students();
    // Most attempts first; the stable sort leaves students with equal counts in the order the
    // analysis gave them, so the page is the same from run to run.
    std::stable_sort(
        students.begin(), students.end(),
        [](const StudentAttempts& l, const StudentAttempts& r) { return l.attempts > r.attempts; });
    QString html =
        u"<h2>Попытки студентов</h2>\n<p>Отмечен студент, начавший не менее "_s +
        QString::number(kBurstAttempts) + u" попыток за "_s + QString::number(kBurstSeconds / 60) +
        u" минут: его попытки могут искажать показатели.</p>\n<table id=\"students\"><thead><tr>"
        u"<th>студент</th><th>группа</th><th>попыток</th><th>законченных</th><th>брошенных</th>"
        u"<th>отметки</th></tr></thead><tbody>\n"_s;
    for (const StudentAttempts& s : students) {
        html += u"<tr><td>"_s + Escaped(StudentName(s.key)) + u"</td><td>"_s +
                Escaped(std::get<3>(s.key)) + u"</td><td class=\"n\">"_s +
                QString::number(s.attempts) + u"</td><td class=\"n\">"_s +
                QString::number(s.finished) + u"</td><td class=\"n\">"_s +
                QString::number(s.attempts - s.finished) + u"</td><td class=\"flags\">"_s +
                (s.burst ? u"много попыток за короткое время"_s : QString()) + u"</td></tr>\n"_s;
    }
    return html + u"</tbody></table>\n"_s;
}

// Bars lying down, one line per question, so that every question's number has room.
QString QuestionChart(const ItemAnalysis& a) {
    auto* chart = new QChart;
    auto* set = new QBarSet(u"% верных"_s);
    QStringList categories;
    for (const auto& [number, q] : a.questions()) {
        categories << QString::number(number);
        // Whole percents need at most three digits, which is what the label precision below allows
        // for 100.
        set->append(std::round(100.0 * q.facility()));
    }
    set->setColor(QColor(0x2f, 0x6d, 0xb5));
    set->setLabelColor(Qt::black);
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsPrecision(3);
    chart->addSeries(series);
    auto* y = new QBarCategoryAxis;
    y->append(categories);
    y->setTitleText(u"вопрос"_s);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    auto* x = new QValueAxis;
    // The axis runs past 100 so that the label of a full bar has room at its end; twelve ticks
    // keep the steps at 10.
    x->setRange(0, 110);
    x->setTickCount(12);
    x->setLabelFormat(u"%.0f"_s);
    x->setTitleText(u"% верных ответов"_s);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    chart->legend()->hide();
    // The height grows with the number of questions, 28 units for each on top of a fixed 120: ten
    // questions give 400.
    const int height = 120 + 28 * int(categories.size());
    return ChartSvg(chart, u"Доля верных ответов по вопросам"_s, QSize(kChartSize.width(), height));
}

} // namespace

// Both pointers in the input are dereferenced at once, so they must be set. The names, period and
// group are escaped where they enter the page.
QString ReportPage(const PageInput& in) {
    const ResultSummary& s = *in.summary;
    const ItemAnalysis& a = *in.analysis;
    QString html = u"<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                   u"<title>Анализ теста "_s +
                   Escaped(in.testName) + u"</title>\n<style>"_s + QString::fromUtf8(kStyle) +
                   u"</style>\n</head>\n<body>\n"_s;
    html +=
        u"<h1>Анализ результатов теста</h1>\n<p>Тест: "_s + Escaped(in.testName) +
        u"<br>Период: "_s + Escaped(in.period) + u"<br>Группа: "_s +
        Escaped(in.group.isEmpty() ? u"все группы"_s : in.group) + u"<br>Показатели вопросов: "_s +
        (a.options().includeUnfinished ? u"по всем попыткам, включая незаконченные"_s
                                       : u"только по законченным попыткам"_s) +
        (a.options().firstAttemptOnly ? u"; только первая попытка каждого студента"_s : QString()) +
        u"</p>\n"_s;
    html += SummarySection(in);
    html += ScoreSection(a);

    html += u"<h2>Распределение оценок</h2>\n"_s;
    {
        QList<qreal> counts;
        qreal max = 1;
        // The array is indexed by the grade itself, so slot 0 is left out and the five counts line
        // up with the five labels passed below.
        for (int g = 1; g <= 5; ++g) {
            counts << qreal(s.grades()[static_cast<std::size_t>(g)]);
            max = std::max(max, counts.back());
        }
        html += BarChart(u"Число тестов по оценкам"_s, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s},
                         counts, u"тестов"_s, std::ceil(max * 1.15 / 5) * 5);
    }

    html += u"<h2>Сдача по группам</h2>\n"_s + PassTable(u"группа"_s, s.byGroup());
    // With no rows the table still appears with its header alone, but a chart without categories
    // is not drawn.
    if (!s.byGroup().empty()) {
        html += PassChart(u"Доля сдавших по группам"_s, s.byGroup());
    }
    html += u"<h2>Сдача по датам</h2>\n"_s + PassTable(u"дата"_s, s.byDate());
    if (!s.byDate().empty()) {
        html += PassChart(u"Доля сдавших по датам"_s, s.byDate());
    }
    html += StudentsSection(a);

    html +=
        u"<h2 id=\"questions\">Вопросы</h2>\n<p>От трудных к лёгким (по доле верных ответов). "
        u"Различающая способность — корреляция ответа на вопрос с числом остальных верных "
        u"ответов той же попытки; пусто, когда попыток меньше пяти или ответы не "
        u"различаются. Эффективность — эта ковариация, делённая на наибольшую возможную при "
        u"тех же долях. Угадывание — балл при случайном выборе варианта. В таблице: «разл. спос.» "
        u"— "
        u"различающая способность, «эффект.» — эффективность, «угад.» — угадывание. По вариантам: "
        u"число выборов и под ним доля, «0» — ни один вариант не выбран; верный вариант "
        u"выделен и отмечен ✓.</p>\n"_s;
    html += u"<table id=\"questiontable\"><thead><tr><th>№</th><th>вопрос</th><th>задан</th>"
            u"<th>верно</th><th>доля верных</th><th>ст. откл.</th><th>разл. спос.</th>"
            u"<th>эффект.</th><th>угад.</th><th>0</th><th>1</th>"
            u"<th>2</th><th>3</th><th>4</th><th>5</th><th>отметки</th></tr></thead><tbody>\n"_s;
    // The pointers refer to elements inside the analysis, so questions() has to return a
    // reference; if it returned a copy, they would dangle after this loop.
    std::vector<const QuestionStats*> order;
    for (const auto& [number, q] : a.questions()) {
        order.push_back(&q);
    }
    // Lowest share of right answers first, as the text above the table promises; ties keep the
    // order of questions().
    std::stable_sort(order.begin(), order.end(),
                     [](const QuestionStats* l, const QuestionStats* r) {
                         return l->facility() < r->facility();
                     });
    for (const QuestionStats* q : order) {
        const auto info = in.questions.find(q->number);
        // A question missing from the map keeps its row, with its statistics beside default facts
        // and so no wording from the teacher's file.
        const QuestionFacts facts = info == in.questions.end() ? QuestionFacts{} : info->second;
        html += u"<tr><td class=\"n\">"_s + QString::number(q->number) +
                u"</td><td class=\"text\">"_s + Escaped(facts.text) + u"</td><td class=\"n\">"_s +
                QString::number(q->asked) + u"</td><td class=\"n\">"_s + QString::number(q->right) +
                u"</td><td class=\"n\">"_s + RussianNumber(q->facility(), 3) +
                u"</td><td class=\"n\">"_s + RussianNumber(q->sd(), 3) +
                u"</td><td class=\"n\">"_s + Optional(q->discrimination(), 3) +
                u"</td><td class=\"n\">"_s + Optional(q->efficiency(), 3) +
                u"</td><td class=\"n\">"_s + RussianNumber(GuessScore(facts.options), 3) +
                u"</td>"_s;
        for (int k = 0; k <= 5; ++k) {
            // Column 0 counts answers with no option chosen, so it is never marked as right, even
            // if rightOption is 0.
            const bool right = k != 0 && k == facts.rightOption;
            html += (right ? u"<td class=\"n right\">"_s : u"<td class=\"n\">"_s) +
                    QString::number(q->chosen[static_cast<std::size_t>(k)]) +
                    (right ? u" ✓"_s : QString()) + u"<br>"_s + RussianNumber(q->share(k), 3) +
                    u"</td>"_s;
        }
        html +=
            u"<td class=\"flags\">"_s + Escaped(FlagsText(*q, facts.longest)) + u"</td></tr>\n"_s;
    }
    html += u"</tbody></table>\n"_s;
    QStringList neverDrawn;
    // The upper bound is exclusive: nQuestions of 41 checks questions 1 to 40, which is why the
    // sentence below prints nQuestions - 1.
    for (qint32 number = 1; number < in.nQuestions; ++number) {
        if (!a.drawn().contains(number)) {
            neverDrawn << QString::number(number);
        }
    }
    html += u"<h2>Вопросы, которые ни разу не заданы</h2>\n<p id=\"neverdrawn\">"_s +
            (neverDrawn.isEmpty() ? u"нет: каждый вопрос от 1 до "_s +
                                        QString::number(in.nQuestions - 1) + u" задан"_s
                                  : neverDrawn.join(u", "_s)) +
            u"</p>\n"_s;
    if (!a.questions().empty()) {
        html += u"<h2>Доля верных ответов по вопросам</h2>\n"_s + QuestionChart(a);
    }
    html += u"<h2>Трудность и различающая способность</h2>\n<p>Каждая точка — вопрос, рядом его "
            u"номер; красные — со значимо отрицательной различающей способностью.</p>\n"_s +
            FacilityDiscriminationChart(a);
    html += u"</body>\n</html>\n"_s;
    return html;
}

QString ReportStyle() {
    return QString::fromUtf8(kStyle);
}

// The chart must be allocated with new and is already deleted when this returns, so the caller
// must not touch the pointer again.
QString InlineChartSvg(QChart* chart, const QString& title, QSize size) {
    return ChartSvg(chart, title, size);
}

} // namespace courseadmin::report
