// A simulated class (SimulatedClass.h) written into the tables by 1, 2 and 12 writers at once, as
// many computers of a classroom do: every figure of the report is checked against values the test
// works out here from the class itself, and the interleaved tables give the same questions.csv as
// the tables of one computer.

#include "courseadmin/Command.h"
#include "courseadmin/ItemAnalysis.h"
#include "courseadmin/tests/SimulatedClass.h"
#include "knowledgetest/core/StatTables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

using namespace Qt::StringLiterals;

namespace {

// Half a unit of the third decimal is the most that rounding can add, so a true 0.1234 may stand
// as 0.123; the extra 1e-9 covers binary error when the value lies exactly between two decimals.
constexpr double kCsvTolerance = 0.0005 + 1e-9; // three decimals

// Tallies of one question over finished attempts; Work skips the others. An entry is created and
// its asked raised in the same pass, so facility does not divide by zero for entries that Work
// made.
struct ExpectedQuestion {
    qint64 asked = 0, right = 0;
    // Indexed directly by the chosen value of an answer, which must therefore lie in 0 to 5. The
    // questions have options 1 to 5; slot 0 is compared with column count0.
    std::array<qint64, 6> counts{};
    std::vector<std::pair<double, double>> xy; // item score, rest of the attempt
    double facility() const { return double(right) / double(asked); }
};

// The correlation from plain sums of products: the division by n would cancel, so it is left out.
// The list must not be empty and both x and y must vary, or the result is 0/0. For (1, 3) and (0,
// 1) the sums are sxy 1, sxx 0.5 and syy 2, which gives 1.
double Pearson(const std::vector<std::pair<double, double>>& xy) {
    double mx = 0, my = 0;
    for (const auto& [x, y] : xy) {
        mx += x;
        my += y;
    }
    mx /= double(xy.size());
    my /= double(xy.size());
    double sxy = 0, sxx = 0, syy = 0;
    for (const auto& [x, y] : xy) {
        sxy += (x - mx) * (y - my);
        sxx += (x - mx) * (x - mx);
        syy += (y - my) * (y - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

// The covariance over the largest covariance of the same marginals: the right answers moved to
// the attempts with the highest rest scores.
double Efficiency(const std::vector<std::pair<double, double>>& xy) {
    double mx = 0, my = 0;
    for (const auto& [x, y] : xy) {
        mx += x;
        my += y;
    }
    mx /= double(xy.size());
    my /= double(xy.size());
    std::vector<double> ys;
    double cov = 0;
    for (const auto& [x, y] : xy) {
        cov += (x - mx) * (y - my);
        ys.push_back(y);
    }
    // Sorting through reverse iterators puts the highest rest score first, so the first places are
    // the ones that get the right answers.
    std::sort(ys.rbegin(), ys.rend());
    // The mean times n is the number of right answers, but it can come out a hair below the whole
    // number; adding 0.5 keeps the cast from dropping one.
    const std::size_t rights = std::size_t(mx * double(xy.size()) + 0.5);
    double maxCov = 0;
    for (std::size_t i = 0; i < ys.size(); ++i) {
        // For the pairs (1, 2), (0, 4), (1, 3) the means are 2/3 and 3 and cov is -1. Moving the
        // two right answers to rest scores 4 and 3 gives maxCov 1, so the efficiency is -1. If all
        // answers were right, all wrong, or all rest scores equal, maxCov would be zero.
        maxCov += ((i < rights ? 1.0 : 0.0) - mx) * (ys[i] - my);
    }
    return cov / maxCov;
}

// Two populations live here side by side: attempts and perStudent count abandoned attempts too,
// while the questions, the scores and every statistic rest on finished attempts only.
struct Expected {
    std::map<int, ExpectedQuestion> questions;
    std::vector<int> scores; // finished attempts
    qint64 attempts = 0, finished = 0;
    std::map<int, std::pair<int, int>> perStudent; // attempts, finished
    double mean = 0, median = 0, sd = 0, skewness = 0, kurtosis = 0, alpha = 0, sem = 0;
};

// Goes over the attempts twice: the item variances need the final facility of each question, which
// is known only after the first pass. At least two finished attempts with differing scores are
// needed, since n - 1 and m2 are divisors.
Expected Work(const std::vector<simclass::SimAttempt>& attempts) {
    Expected e;
    for (const simclass::SimAttempt& a : attempts) {
        ++e.attempts;
        // The entry is made before the test for finished, so a student who abandoned every attempt
        // still appears with a finished count of 0.
        auto& student = e.perStudent[a.student];
        ++student.first;
        if (!a.finished) {
            continue;
        }
        ++e.finished;
        ++student.second;
        const int score = a.score();
        e.scores.push_back(score);
        for (const simclass::SimAnswer& answer : a.answers) {
            ExpectedQuestion& q = e.questions[answer.question];
            ++q.asked;
            q.right += answer.right ? 1 : 0;
            ++q.counts[std::size_t(answer.chosen)];
            // The item's own point is taken out of the total, otherwise each question would
            // correlate with itself. With a score of 7, a right answer is stored as (1, 6) and a
            // wrong one as (0, 7).
            q.xy.emplace_back(answer.right ? 1.0 : 0.0, double(score - (answer.right ? 1 : 0)));
        }
    }
    const double n = double(e.scores.size());
    // The start value 0.0 makes the sum a double; with 0 it would be added up as an int.
    e.mean = std::accumulate(e.scores.begin(), e.scores.end(), 0.0) / n;
    std::vector<int> sorted = e.scores;
    std::sort(sorted.begin(), sorted.end());
    // With an even count the two middle scores are averaged, and the 2.0 keeps the half: 4 and 5
    // give 4.5.
    e.median = sorted.size() % 2
                   ? sorted[sorted.size() / 2]
                   : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2.0;
    // Central moments divided by n, not n - 1; skewness, kurtosis and alpha below use them in this
    // form.
    double m2 = 0, m3 = 0, m4 = 0;
    for (int s : e.scores) {
        m2 += std::pow(s - e.mean, 2) / n;
        m3 += std::pow(s - e.mean, 3) / n;
        m4 += std::pow(s - e.mean, 4) / n;
    }
    // Multiplying by n / (n - 1) turns the population variance into the sample variance, so sd
    // differs from the square root of m2.
    e.sd = std::sqrt(m2 * n / (n - 1));
    e.skewness = m3 / std::pow(m2, 1.5);
    // Excess kurtosis: subtracting 3 makes a normal distribution come out as 0.
    e.kurtosis = m4 / (m2 * m2) - 3;
    // KR-20 with the item variances each finished attempt met, averaged over the attempts.
    double itemVariances = 0;
    for (const simclass::SimAttempt& a : attempts) {
        if (a.finished) {
            for (const simclass::SimAnswer& answer : a.answers) {
                // A question met by m of the n attempts adds m * p(1 - p) / n in all. If every
                // attempt met it, that is the usual KR-20 term p(1 - p); if half did, it is half
                // of that.
                const double p = e.questions[answer.question].facility();
                itemVariances += p * (1 - p) / n;
            }
        }
    }
    const double k = simclass::kTestLength;
    // Divides by the population variance m2 rather than by sd squared, because p(1 - p) is a
    // population variance too. With k = 10, item variances 2 and m2 = 4 this is 10/9 * 0.5, about
    // 0.556.
    e.alpha = k / (k - 1) * (1 - itemVariances / m2);
    e.sem = e.sd * std::sqrt(1 - e.alpha);
    return e;
}

// The page as a text renderer lays it out: its tables, cell by cell.
std::vector<std::vector<QStringList>> PageTables(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    std::vector<std::vector<QStringList>> tables;
    // childFrames gives direct children only, so a table nested inside another is not listed on
    // its own. Frames that are not tables fail the cast and are passed over.
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr) {
            continue;
        }
        std::vector<QStringList> rows;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                // The cursor starts at the first position of the cell and is dragged to the last
                // with the anchor kept, so the selection is the text of exactly this cell.
                QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
                cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                                   QTextCursor::KeepAnchor);
                cells << cursor.selectedText().trimmed();
            }
            rows.push_back(cells);
        }
        tables.push_back(rows);
    }
    return tables;
}

// A renderer keeps the blanks of a cell that does not wrap as no-break spaces.
QString FirstWord(const QString& text) {
    // With Unicode properties on, \s also matches the no-break space; without the option a cell
    // such as "12 (35 %)" joined by such blanks would come back whole instead of as "12".
    static const QRegularExpression kBlank(u"\\s"_s,
                                           QRegularExpression::UseUnicodePropertiesOption);
    return text.section(kBlank, 0, 0);
}

// A number as the page writes it: decimal comma, minus sign.
double PageNumber(QString text) {
    text.replace(u"−"_s, u"-"_s).replace(u',', u'.');
    bool ok = false;
    const double value = FirstWord(text).toDouble(&ok);
    // A text that is no number is recorded as a failure and 0 is returned, so the caller goes on
    // to check the remaining figures.
    EXPECT_TRUE(ok) << "not a number on the page: " << text.toStdString();
    return value;
}

// The two-column tables of the page (label, value), by label.
std::map<QString, QString> LabelledValues(const std::vector<std::vector<QStringList>>& tables) {
    std::map<QString, QString> values;
    for (const auto& table : tables) {
        for (const QStringList& row : table) {
            if (row.size() == 2) {
                // emplace keeps the first value when a label occurs twice, so a later two-column
                // table cannot replace a figure already found.
                values.emplace(row[0], row[1]);
            }
        }
    }
    return values;
}

// A file that does not open is recorded as a failure and gives an empty string; the caller is not
// stopped.
QString ReadText(const QString& name) {
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The test folder with its class written by that many writers at once, with the recorder's
// attempts or as an older recorder wrote it.
void WriteClass(const QString& folder, int writers, bool attempts) {
    {
        QFile ini(folder + u"mc.ini"_s);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The test length is a literal here, while the expected figures count with
        // simclass::kTestLength, so the two must be changed together.
        ini.write("[Files]\nFileAnsQuest=questions.ini\nFileTestTable=answers.db\nw=results.db\n"
                  "[TestSettings]\nNQuestions=31\nNQuestionsTest=10\nNErrors=3\n");
        ini.close();
        QFile bank(folder + u"questions.ini"_s);
        ASSERT_TRUE(bank.open(QIODevice::WriteOnly));
        for (int q = 1; q <= simclass::kBankSize; ++q) {
            // Every question gets five options, which is what the expected guess of 0.2 rests on;
            // ta comes from RightOptionOf, the same function the checks ask for the right option.
            bank.write("[q" + QByteArray::number(q) + "]\nq=Вопрос " + QByteArray::number(q) +
                       "\na1=один\na2=два\na3=три\na4=четыре\na5=пять\nta=" +
                       QByteArray::number(simclass::RightOptionOf(q)) + "\n");
        }
        bank.close();
        using knowledgetest::TableKind;
        // Both tables are created before any writer starts, so the writers have no part in
        // creating them and cannot race over it.
        knowledgetest::CreateTableFile(TableKind::AnswerLog, folder + u"answers.db"_s);
        knowledgetest::CreateTableFile(TableKind::ResultTable, folder + u"results.db"_s);
        // QProcess can be neither copied nor moved, hence the pointers. If an ASSERT leaves the
        // function early, destroying the list kills the writers still running.
        std::vector<std::unique_ptr<QProcess>> programs;
        for (int w = 0; w < writers; ++w) {
            auto process = std::make_unique<QProcess>();
            // A writer's messages go straight to the output of the test, so a failing writer can
            // be diagnosed there.
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            // Each writer is told how many there are and its own number from 0, and gets the path
            // of the go file as its start signal. With 12 writers the last one receives 12 and 11.
            process->start(QStringLiteral(CLASS_WRITER),
                           {folder + u"answers.db"_s, folder + u"results.db"_s,
                            QString::number(writers), QString::number(w), folder + u"go"_s,
                            attempts ? u"attempts"_s : u"rows"_s});
            programs.push_back(std::move(process));
        }
        // All start writing together, once every writer is up.
        for (auto& process : programs) {
            ASSERT_TRUE(process->waitForStarted());
        }
        // The file stays empty: its appearance is the signal. Creating it any earlier would let
        // the first writers begin before the last ones were launched, and they would overlap less.
        QFile go(folder + u"go"_s);
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        go.close();
        for (auto& process : programs) {
            // The limit is five minutes for each wait. The exit status is checked before the exit
            // code because the code means something only after a normal exit.
            ASSERT_TRUE(process->waitForFinished(300000));
            ASSERT_EQ(process->exitStatus(), QProcess::NormalExit);
            ASSERT_EQ(process->exitCode(), 0);
        }
    }
}

// Runs the command inside the test process, with "report" put in front of the arguments. Standard
// output is dropped; the error text goes to *err, which must not be null.
int RunReport(const std::vector<std::string>& args, std::string* err) {
    std::ostringstream out;
    std::ostringstream errors;
    std::vector<std::string> all{"report"};
    all.insert(all.end(), args.begin(), args.end());
    const int status = courseadmin::RunCourseAdmin(all, {out, errors});
    *err = errors.str();
    return status;
}

// Checks every figure of the report of the class written by that many writers; returns its
// questions.csv.
QString CheckClassReport(int writers, bool attempts = false) {
    // The folder is deleted when this function returns, so every file must be read before that;
    // only the text of questions.csv outlives it.
    QTemporaryDir dir;
    const QString folder = dir.path();
    // WriteClass appends bare file names to the folder, so it needs the trailing slash; the paths
    // built below add their own.
    WriteClass(folder + u'/', writers, attempts);
    // An ASSERT in WriteClass leaves only WriteClass, so the failure has to be looked for here
    // before the report runs on half-written tables.
    if (testing::Test::HasFatalFailure()) {
        return {};
    }

    // The writers did run at once: some student's attempt is broken up by another's rows.
    if (writers > 1) {
        QString previous;
        std::map<QString, int> lastOrdinal;
        int interruptions = 0;
        knowledgetest::ReadRows(folder + u"/answers.db"_s, knowledgetest::TableKind::AnswerLog,
                                [&](const QVariantList& row) {
                                    // Field 2 is the family name and field 7 the place of the
                                    // answer in its attempt. In the order A1, B1, A2 the third row
                                    // continues A's attempt right after a row of B, so it counts
                                    // as one interruption; A1, A2, B1 has none.
                                    const QString who = row[2].toString();
                                    const int ordinal = row[7].toInt();
                                    if (who != previous && ordinal > 1 &&
                                        lastOrdinal[who] == ordinal - 1) {
                                        ++interruptions;
                                    }
                                    lastOrdinal[who] = ordinal;
                                    previous = who;
                                });
        EXPECT_GE(interruptions, 20) << "the writers did not interleave: the test shows nothing";
    }

    // Each row names its attempt when the writers wrote attempts, and none does otherwise.
    qint64 named = 0;
    qint64 rows = 0;
    knowledgetest::ReadRows(folder + u"/answers.db"_s, knowledgetest::TableKind::AnswerLog,
                            [&](const QVariantList& row) {
                                ++rows;
                                // The attempt identifier is the twelfth field. A row that lacks
                                // the field and a row where it is null both count as unnamed.
                                named += row.size() > 11 && !row[11].isNull() ? 1 : 0;
                            });
    EXPECT_EQ(named, attempts ? rows : 0) << "the rows' attempts are not what the writers wrote";

    std::string err;
    EXPECT_EQ(RunReport({folder.toStdString(), "--out", (folder + u"/out"_s).toStdString(),
                         "--csv-format", "plain"},
                        &err),
              courseadmin::kExitOk)
        << err;
    const std::vector<simclass::SimAttempt> attempts = simclass::MakeClass();
    // The expectations come from building the class again, not from reading the tables, so
    // MakeClass has to give the same attempts on every call.
    const Expected e = Work(attempts);
    const QString csv = ReadText(folder + u"/out/questions.csv"_s);

    // questions.csv, question by question.
    QStringList lines = csv.split(u"\r\n"_s, Qt::SkipEmptyParts);
    // One header line plus one line for each question answered in a finished attempt. With another
    // count the comparison stops here, but the text is still returned.
    if (lines.size() != qsizetype(e.questions.size()) + 1) {
        ADD_FAILURE() << "questions.csv has " << lines.size() << " lines";
        return csv;
    }
    const QStringList header = lines.takeFirst().split(u',');
    // Finds a field by its header name, so columns may move, except the question number, which is
    // read from field 0. The name must exist in the header, and splitting on commas works only
    // while no field contains one.
    const auto column = [&](const QStringList& row, const QString& name) {
        return row[header.indexOf(name)];
    };
    bool sawNegative = false;
    for (const QString& line : lines) {
        const QStringList row = line.split(u',');
        const int number = row[0].toInt();
        SCOPED_TRACE("question " + std::to_string(number));
        if (!e.questions.contains(number)) {
            ADD_FAILURE() << "a question the class never answered";
            continue;
        }
        const ExpectedQuestion& q = e.questions.at(number);
        EXPECT_EQ(column(row, u"asked"_s).toLongLong(), q.asked);
        EXPECT_EQ(column(row, u"right"_s).toLongLong(), q.right);
        EXPECT_NEAR(column(row, u"facility"_s).toDouble(), q.facility(), kCsvTolerance);
        // The deviation of an item scored 0 or 1: a facility of 0.8 gives the root of 0.8 * 0.2,
        // which is 0.4.
        EXPECT_NEAR(column(row, u"sd"_s).toDouble(), std::sqrt(q.facility() * (1 - q.facility())),
                    kCsvTolerance);
        const double r = Pearson(q.xy);
        EXPECT_NEAR(column(row, u"discrimination"_s).toDouble(), r, kCsvTolerance);
        EXPECT_NEAR(column(row, u"efficiency"_s).toDouble(), Efficiency(q.xy), kCsvTolerance);
        EXPECT_NEAR(column(row, u"guess"_s).toDouble(), 0.2, kCsvTolerance);
        EXPECT_EQ(column(row, u"right_option"_s).toInt(), simclass::RightOptionOf(number));
        for (int k = 0; k <= 5; ++k) {
            const QString n = QString::number(k);
            EXPECT_EQ(column(row, u"count"_s + n).toLongLong(), q.counts[std::size_t(k)]);
            EXPECT_NEAR(column(row, u"chosen"_s + n).toDouble(),
                        double(q.counts[std::size_t(k)]) / double(q.asked), kCsvTolerance);
        }
        // Significantly negative: the whole 95 % interval (Fisher's z) below zero.
        const double upper =
            std::tanh(std::atanh(r) + 1.959964 / std::sqrt(double(q.xy.size()) - 3));
        // With 50 answers and r = -0.5 the upper end is tanh(-0.549 + 0.286), about -0.26, so the
        // question is negative; with r = -0.2 it is above zero and the question is not. Below 20
        // answers no verdict is given, however low r is.
        const bool negative = q.asked >= 20 && upper < 0;
        // The flags are split into words, so another flag that merely contains "negative" does not
        // match.
        EXPECT_EQ(column(row, u"flags"_s).split(u' ').contains(u"negative"_s), negative);
        sawNegative = sawNegative || negative;
        // Ties the verdict to one question in both directions: the negative question must be
        // found, and no other may be.
        EXPECT_EQ(negative, number == simclass::kNegativeQuestion);
    }
    EXPECT_TRUE(sawNegative) << "the class's negative question is not significantly negative";

    // The page, read back as a renderer lays it out.
    const QString page = ReadText(folder + u"/out/index.html"_s);
    const auto tables = PageTables(page);
    const std::map<QString, QString> values = LabelledValues(tables);
    // A missing label is recorded as a failure and gives an empty string, so the remaining figures
    // are still checked.
    const auto value = [&](const QString& label) {
        const auto found = values.find(label);
        EXPECT_NE(found, values.end()) << label.toStdString();
        return found == values.end() ? QString() : found->second;
    };
    EXPECT_EQ(value(u"Попыток"_s).toLongLong(), e.attempts);
    EXPECT_EQ(value(u"Законченных попыток"_s).toLongLong(), e.finished);
    EXPECT_EQ(value(u"Незаконченных (брошенных) попыток"_s).toLongLong(), e.attempts - e.finished);
    EXPECT_EQ(value(u"Студентов"_s).toInt(), simclass::kStudents);
    // The 6 is a literal, so it must be changed if the busiest student of the class begins another
    // number of attempts.
    EXPECT_EQ(value(u"Попыток на студента: наибольшее"_s).toInt(), 6);
    EXPECT_EQ(value(u"Записей о результате"_s).toLongLong(), e.finished);
    EXPECT_EQ(value(u"Попыток в расчёте"_s).toLongLong(), e.finished);
    // Each tolerance is half a unit of the last decimal printed: two decimals for the mean, the
    // deviation and the error, one for the median, three for the rest. A mean of 6.4567 shown as
    // 6,46 is off by 0.0033 and passes.
    EXPECT_NEAR(PageNumber(value(u"Среднее"_s)), e.mean, 0.005 + 1e-9);
    EXPECT_NEAR(PageNumber(value(u"Медиана"_s)), e.median, 0.05 + 1e-9);
    EXPECT_NEAR(PageNumber(value(u"Стандартное отклонение"_s)), e.sd, 0.005 + 1e-9);
    EXPECT_NEAR(PageNumber(value(u"Асимметрия"_s)), e.skewness, 0.0005 + 1e-9);
    EXPECT_NEAR(PageNumber(value(u"Эксцесс"_s)), e.kurtosis, 0.0005 + 1e-9);
    EXPECT_NEAR(PageNumber(value(u"Надёжность KR-20 (альфа Кронбаха)"_s)), e.alpha, 0.0005 + 1e-9);
    EXPECT_NEAR(PageNumber(value(u"Стандартная ошибка измерения"_s)), e.sem, 0.005 + 1e-9);

    bool sawDistribution = false, sawQuestions = false, sawStudents = false;
    for (const auto& table : tables) {
        // Tables are recognised by their first header cell, not by their position, so other tables
        // may be added to the page around them.
        const QString head = table.front().front();
        if (head == u"верных ответов"_s) {
            sawDistribution = true;
            EXPECT_EQ(table.size(), std::size_t(simclass::kTestLength + 2));
            // Score k stands in row k + 1, below the header; a length of 10 means 12 rows with the
            // score 0. The size check above does not stop the test, so the loop guards against a
            // shorter table itself.
            for (int k = 0; k <= simclass::kTestLength && std::size_t(k) + 1 < table.size(); ++k) {
                EXPECT_EQ(table[std::size_t(k) + 1][1].toLongLong(),
                          std::count(e.scores.begin(), e.scores.end(), k))
                    << "score " << k;
            }
        } else if (head == u"№"_s) {
            sawQuestions = true;
            EXPECT_EQ(table.size(), e.questions.size() + 1);
            // Lower than any facility, so the first row passes the order check; equal facilities
            // in neighbouring rows pass as well.
            double previous = -1;
            for (std::size_t r = 1; r < table.size(); ++r) {
                const QStringList& row = table[r];
                const auto found = e.questions.find(row[0].toInt());
                if (found == e.questions.end()) {
                    ADD_FAILURE() << "page row of a question never answered";
                    continue;
                }
                const ExpectedQuestion& q = found->second;
                EXPECT_NEAR(PageNumber(row[4]), q.facility(), kCsvTolerance);
                EXPECT_GE(q.facility(), previous); // from the hardest to the easiest
                previous = q.facility();
                EXPECT_NEAR(PageNumber(row[6]), Pearson(q.xy), kCsvTolerance);
                const int right = simclass::RightOptionOf(row[0].toInt());
                for (int k = 0; k <= 5; ++k) {
                    // Columns 9 to 14 hold the choices 0 to 5. The cell carries more than the
                    // count, so only its first word is compared.
                    const QString& cell = row[9 + k];
                    EXPECT_EQ(FirstWord(cell).toLongLong(), q.counts[std::size_t(k)])
                        << cell.toStdString();
                    // Checked for all six cells, so a tick at a wrong option fails just as a
                    // missing one does.
                    EXPECT_EQ(cell.contains(u"✓"_s), k == right) << cell.toStdString();
                }
            }
        } else if (head == u"студент"_s) {
            sawStudents = true;
            EXPECT_EQ(table.size(), std::size_t(simclass::kStudents) + 1);
            for (std::size_t r = 1; r < table.size(); ++r) {
                // The first word of the cell is cut after seven characters, and what follows is
                // the student's number. Changing the form of the simulated family names breaks
                // this.
                const int student = FirstWord(table[r][0]).mid(7).toInt();
                if (!e.perStudent.contains(student)) {
                    ADD_FAILURE() << table[r][0].toStdString();
                    continue;
                }
                const auto& [begun, finished] = e.perStudent.at(student);
                EXPECT_EQ(table[r][2].toInt(), begun);
                EXPECT_EQ(table[r][3].toInt(), finished);
                EXPECT_EQ(table[r][4].toInt(), begun - finished);
                // Must be filled for the burst student and empty for everyone else.
                EXPECT_EQ(!table[r][5].isEmpty(), student == simclass::kBurstStudent);
            }
        }
    }
    // Without these flags a table that is missing or has a new heading would skip its checks
    // unnoticed.
    EXPECT_TRUE(sawDistribution && sawQuestions && sawStudents);
    EXPECT_TRUE(page.contains(u"<p id=\"neverdrawn\">30</p>"_s));
    // The scatter names every point by its question; no chart text carries a decimal point.
    const qsizetype scatter = page.indexOf(u"aria-label=\"Трудность и различающая способность"_s);
    EXPECT_GE(scatter, 0);
    // Captures the text that ends at a closing text tag, without the blanks around it; text
    // containing further markup is not matched.
    static const QRegularExpression kText(u">\\s*([^<>]*?)\\s*</text>"_s);
    std::set<int> labelled;
    // The search runs from the scatter to the end of the page, and every text that is a whole
    // number is taken as a question label. A whole number used there for anything else, such as an
    // axis mark outside the question numbers, would make the sets differ.
    for (auto m = kText.globalMatch(page, scatter); m.hasNext();) {
        bool whole = false;
        const int number = m.next().captured(1).toInt(&whole);
        if (whole) {
            labelled.insert(number);
        }
    }
    std::set<int> numbers;
    for (const auto& [number, q] : e.questions) {
        numbers.insert(number);
    }
    EXPECT_EQ(labelled, numbers);
    // Matches only when the whole text is a number with a point: "0.25" fails the test, "0,25"
    // does not.
    static const QRegularExpression kDecimalPoint(u"^[-−]?\\d+\\.\\d+$"_s);
    for (auto m = kText.globalMatch(page); m.hasNext();) {
        const QString text = m.next().captured(1);
        EXPECT_FALSE(text.contains(kDecimalPoint)) << text.toStdString();
    }

    return csv;
}

TEST(ReportClass, EveryFigureAgreesWithTheClassForOneTwoAndTwelveWriters) {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static; the name is a writable array because argv takes char*, not const char*.
    static int argc = 1;
    static char name[] = "courseadmin";
    static char* argv[] = {name, nullptr};
    // Must exist before PageTables, since laying out rich text with fonts needs a running GUI
    // application object.
    QApplication application(argc, argv);
    std::map<int, QString> csv;
    for (const int writers : {1, 2, 12}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        csv[writers] = CheckClassReport(writers);
    }
    // The recorder's own attempts, named in every row, give the same figures.
    {
        SCOPED_TRACE("12 writers with attempts");
        const QString identified = CheckClassReport(12, true);
        // Compared with the run of one writer, so neither the identifiers nor the interleaving may
        // change a single character.
        EXPECT_EQ(identified.toStdString(), csv[1].toStdString());
    }
    // Interleaved tables give exactly the figures of the same attempts taken one after another.
    EXPECT_FALSE(csv[1].isEmpty());
    // A run that was broken off returns an empty text, and two empty texts would be equal; the
    // check that the first is not empty rules that out.
    EXPECT_EQ(csv[2].toStdString(), csv[1].toStdString());
    EXPECT_EQ(csv[12].toStdString(), csv[1].toStdString());
}

// The answer rows of the class as a table holds them, with the attempt's identifier after the
// fields when `identified`.
std::vector<QVariantList> AttemptRows(const simclass::SimAttempt& attempt, int id,
                                      bool identified) {
    std::vector<QVariantList> rows;
    const knowledgetest::RegistrationRecord s = simclass::StudentRecord(attempt.student);
    for (std::size_t k = 0; k < attempt.answers.size(); ++k) {
        const QDateTime when = attempt.answerTime(k);
        const simclass::SimAnswer& a = attempt.answers[k];
        // The order is that of the table's fields: family at index 2, the answer's place at 7, the
        // question at 8. The analysis reads rows by position, so a field moved here would be taken
        // for another.
        QVariantList row{when.date().toString(u"yyyy-MM-dd"_s),
                         when.time().toString(u"HH:mm:ss"_s),
                         s.Family,
                         s.Name,
                         s.FN,
                         s.Group,
                         s.NZ,
                         int(k) + 1,
                         a.question,
                         a.chosen,
                         a.right ? u"Пр."_s : u"Непр."_s};
        if (identified) {
            // Lands at index 11, after the eleven fields. The callers pass the attempt's index in
            // the class, so no two attempts share an identifier.
            row << u"attempt-"_s + QString::number(id);
        }
        rows.push_back(row);
    }
    return rows;
}

// Meant for finished attempts only: whatever is not right counts as wrong, so in an abandoned
// attempt the questions never answered would become errors. With 10 questions and 7 right it
// writes 7, 3 and the grade for 3 errors.
QVariantList ResultRowOf(const simclass::SimAttempt& attempt) {
    const knowledgetest::RegistrationRecord s = simclass::StudentRecord(attempt.student);
    const QDateTime when = attempt.resultTime();
    const int right = attempt.score();
    return {when.date().toString(u"yyyy-MM-dd"_s),
            when.time().toString(u"HH:mm:ss"_s),
            s.Family,
            s.Name,
            s.FN,
            s.Group,
            s.NZ,
            right,
            simclass::kTestLength - right,
            simclass::GradeOf(simclass::kTestLength - right)};
}

// Runs the analysis without files or processes, so a test can choose the exact order of the rows.
// All results go in first, then the rows, and finish comes before the CSV is written.
QByteArray Analyse(const std::vector<QVariantList>& results, const std::vector<QVariantList>& rows,
                   bool firstOnly = false) {
    courseadmin::report::AnalysisOptions options;
    options.testLength = simclass::kTestLength;
    options.firstAttemptOnly = firstOnly;
    courseadmin::report::ItemAnalysis analysis(options);
    for (const QVariantList& row : results) {
        analysis.addResult(row);
    }
    for (const QVariantList& row : rows) {
        analysis.addRow(row);
    }
    analysis.finish();
    return courseadmin::report::QuestionsCsv(analysis, {}, courseadmin::report::CsvFormat::Plain);
}

// With the recorder's attempt identifiers even one student's attempts taken at the same time on
// two computers, every row alternating, come apart right; without them and in table order the
// same rows are read as the sequential class.
TEST(ReportAttempts, IdentifiersSeparateAttemptsThatRunAtTheSameTime) {
    const std::vector<simclass::SimAttempt> attempts = simclass::MakeClass();
    std::vector<QVariantList> results;
    std::vector<QVariantList> sequential;
    std::vector<std::vector<QVariantList>> perAttempt;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        for (const QVariantList& row : AttemptRows(attempts[i], int(i), false)) {
            sequential.push_back(row);
        }
        perAttempt.push_back(AttemptRows(attempts[i], int(i), true));
        if (attempts[i].finished) {
            results.push_back(ResultRowOf(attempts[i]));
        }
    }
    // Every attempt at once: row k of every attempt, then row k + 1 of every attempt.
    std::vector<QVariantList> together;
    // Abandoned attempts are shorter and drop out of later rounds: A with three rows and B with
    // one give A1, B1, A2, A3. The rows of one attempt keep their order.
    for (std::size_t k = 0; k < std::size_t(simclass::kTestLength); ++k) {
        for (const auto& rows : perAttempt) {
            if (k < rows.size()) {
                together.push_back(rows[k]);
            }
        }
    }
    const QByteArray expected = Analyse(results, sequential);
    EXPECT_EQ(Analyse(results, together).toStdString(), expected.toStdString());
    // The same rows without identifiers cannot be told apart: the figures differ.
    std::vector<QVariantList> anonymous = together;
    for (QVariantList& row : anonymous) {
        // The identifier is the last field, so removing it leaves the eleven plain fields in the
        // same interleaved order.
        row.removeLast();
    }
    // Shows that the order really is hard to read: if these figures agreed as well, the equality
    // above would prove nothing about the identifiers.
    EXPECT_NE(Analyse(results, anonymous).toStdString(), expected.toStdString());
}

// --first-attempt: each student's first attempt only, when it was finished.
TEST(ReportAttempts, FirstAttemptKeepsEachStudentsFirst) {
    const std::vector<simclass::SimAttempt> attempts = simclass::MakeClass();
    std::vector<QVariantList> results;
    std::vector<QVariantList> rows;
    std::vector<QVariantList> firstRows;
    std::vector<QVariantList> firstResults;
    std::set<int> seen;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        // insert reports true only when the student was not in the set yet, so the first attempt
        // in the order of MakeClass counts as the student's first.
        const bool first = seen.insert(attempts[i].student).second;
        for (const QVariantList& row : AttemptRows(attempts[i], int(i), false)) {
            rows.push_back(row);
            if (first) {
                firstRows.push_back(row);
            }
        }
        if (attempts[i].finished) {
            results.push_back(ResultRowOf(attempts[i]));
            // A first attempt that was abandoned leaves its rows but no result, and a later
            // finished attempt of that student does not take its place.
            if (first) {
                firstResults.push_back(ResultRowOf(attempts[i]));
            }
        }
    }
    const QByteArray firstOnly = Analyse(results, rows, true);
    // The option applied to the whole class must equal a plain analysis fed with nothing but first
    // attempts; the line after it makes sure the option changes the figures at all.
    EXPECT_EQ(firstOnly.toStdString(), Analyse(firstResults, firstRows).toStdString());
    EXPECT_NE(firstOnly.toStdString(), Analyse(results, rows).toStdString());
}

} // namespace
