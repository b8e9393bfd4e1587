// courseadmin check: the test's question file. The file is read once from its first line to its
// last; a question is checked as soon as its section ends, and only its findings and the few
// figures of it that the checks of the whole bank need are kept, so that a bank of a hundred
// thousand questions is checked in little more memory than its file's size.

#include "courseadmin/CheckQuestionFile.h"

#include "common/core/ConfigFile.h"
#include "courseadmin/CheckFileLayout.h"
#include "courseadmin/CueSimulation.h"
#include "knowledgetest/core/ScreenRoom.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace courseadmin::check {
namespace {

QString Quote(const QString& text) {
    return u'"' + text + u'"';
}

// Texts longer than the test window shows whole on the smallest screen it is made for
// (knowledgetest/core/ScreenRoom.h).
void WarnOfLongTexts(const QString& fileName, const QString& at,
                     const knowledgetest::QuestionItem& item, Report& report) {
    const auto tooLong = [](qsizetype length, qsizetype longest) {
        return u"%1 знаков, больше %2: на экране 1024x768 при масштабе 150 % его не будет "
               u"видно целиком"_s.arg(length)
                   .arg(longest);
    };
    if (item.text.size() > knowledgetest::kLongestQuestionText) {
        report.warn(fileName, at + u"текст вопроса \"q\" длиной "_s +
                                  tooLong(item.text.size(), knowledgetest::kLongestQuestionText));
    }
    const qsizetype longest = item.pageFile.isEmpty() ? knowledgetest::kLongestOption
                                                      : knowledgetest::kLongestOptionBesidePage;
    for (int i = 0; i < 5; ++i) {
        if (item.options[i].size() > longest) {
            report.warn(fileName, at + u"вариант a"_s + QString::number(i + 1) +
                                      (item.pageFile.isEmpty() ? u" длиной "_s
                                                               : u" рядом с рисунком длиной "_s) +
                                      tooLong(item.options[i].size(), longest));
        }
    }
}

class QuestionFileCheck {
public:
    QuestionFileCheck(const QString& fileName, const QString& configFolder,
                      const knowledgetest::TestSettings& settings,
                      const knowledgetest::TestFiles& files, Report& report)
        : fileName_(fileName), configFolder_(configFolder), settings_(settings), files_(files),
          report_(report), last_(qint64(settings.nQuestions) - 1) {}

    void run() {
        common::ConfigLineReader reader(fileName_);
        // The lines' own findings go to the report as they are met, in the file's order; those of
        // the questions wait for the end, to be given in the order of the questions' numbers.
        IniLayoutCheck layout(fileName_, u"тест"_s, report_);
        layout.takeEncoding(reader);
        common::ConfigLineReader::Line line;
        while (reader.next(line)) {
            layout.take(line);
            if (line.kind == common::ConfigLineReader::Kind::Section) {
                finishQuestion();
                // A repeated section is never read: the first one of its name counts.
                if (!layout.inRepeatedSection()) {
                    startSection(line);
                }
            } else if (line.kind == common::ConfigLineReader::Kind::Entry && reading_) {
                QString key = line.name.toCaseFolded();
                if (std::none_of(entries_.begin(), entries_.end(),
                                 [&](const auto& entry) { return entry.first == key; })) {
                    entries_.emplace_back(std::move(key), std::move(line.value));
                }
            }
        }
        finishQuestion();
        if (settings_.nQuestions >= 2) {
            reportBeyondDraw();
        }
        reportGaps();
        std::sort(findings_.begin(), findings_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [number, found] : findings_) {
            for (const Problem& problem : found.problems()) {
                report_.add(problem.file, problem.what);
            }
            for (const Problem& warning : found.warnings()) {
                report_.warn(warning.file, warning.what);
            }
        }
        checkCues();
    }

private:
    void startSection(const common::ConfigLineReader::Line& line) {
        const std::optional<qint64> number = QuestionSectionNumber(line.name);
        if (!number) {
            return;
        }
        highest_ = std::max(highest_, *number);
        if (*number >= settings_.nQuestions) {
            if (beyondCount_ == 0 || *number < firstBeyond_) {
                firstBeyond_ = *number;
                firstBeyondLine_ = line.number;
            }
            ++beyondCount_;
        }
        if (*number >= 1 && *number <= last_) {
            present_.push_back(*number);
            reading_ = true;
            number_ = static_cast<qint32>(*number);
            entries_.clear();
        }
    }

    // The question whose section has just ended.
    void finishQuestion() {
        if (!reading_) {
            return;
        }
        reading_ = false;
        const auto text = [&](const QString& key) {
            const QString folded = key.toCaseFolded();
            for (const auto& [name, value] : entries_) {
                if (name == folded) {
                    return value;
                }
            }
            return QString();
        };
        const knowledgetest::Question question = knowledgetest::QuestionOf(text, files_);
        Report found;
        CheckQuestion(fileName_, configFolder_, number_, question, text(u"ta"_s), found);
        if (!found.problems().empty() || !found.warnings().empty()) {
            findings_.emplace_back(number_, std::move(found));
        }
        const knowledgetest::QuestionItem& item = question.item;
        cues_.push_back(cues::CueFactsOf({number_, item.text, item.options, question.rightOption}));
    }

    // Question sections the test never draws: numbers from NQuestions on.
    void reportBeyondDraw() {
        if (beyondCount_ == 0) {
            return;
        }
        const QString which =
            (firstBeyondLine_ > 0 ? u"строка "_s + QString::number(firstBeyondLine_) + u": "_s
                                  : QString()) +
            (beyondCount_ == 1 ? u"вопрос [q"_s + QString::number(firstBeyond_) + u"]"_s
                               : u"вопросы с номерами от "_s + QString::number(firstBeyond_) +
                                     u" ("_s + QString::number(beyondCount_) + u")"_s);
        report_.add(fileName_, which + u" тест никогда не задаёт: NQuestions = "_s +
                                   QString::number(settings_.nQuestions) +
                                   u", а тест выбирает вопросы от 1 до NQuestions - 1; чтобы "
                                   u"задавался и вопрос "_s +
                                   QString::number(highest_) + u", нужно NQuestions="_s +
                                   QString::number(highest_ + 1));
    }

    // The numbers the test can draw that have no section, as ranges, so that a huge NQuestions
    // gives one line and not millions.
    void reportGaps() {
        std::sort(present_.begin(), present_.end());
        qint64 next = 1;
        const auto reportGap = [&](qint64 from, qint64 to) {
            if (from == to) {
                report_.add(fileName_, u"нет раздела [q"_s + QString::number(from) +
                                           u"]: тест может выбрать вопрос "_s +
                                           QString::number(from));
            } else if (from < to) {
                report_.add(fileName_, u"нет разделов с [q"_s + QString::number(from) +
                                           u"] по [q"_s + QString::number(to) +
                                           u"]: тест может их выбрать"_s);
            }
        };
        for (const qint64 number : present_) {
            reportGap(next, number - 1);
            next = number + 1;
        }
        reportGap(next, last_);
    }

    // Simple rules a guessing student could follow, tried on the test's own draw and grading.
    void checkCues() {
        if (cues_.empty()) {
            return;
        }
        const cues::CueReport cues = cues::AnalyseCues(
            std::move(cues_), {settings_.nQuestions, settings_.nQuestionsTest, settings_.nErrors});
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        const auto percent = [&](double share) {
            return russian.toString(share * 100, 'f', 1) + u" %"_s;
        };
        for (const cues::StrategyResult& cue : cues.cues()) {
            report_.warn(fileName_, u"подсказка для угадывания: кто всегда выбирает "_s +
                                        cues::StrategyName(cue.strategy) + u", сдаёт тест в "_s +
                                        percent(cue.passRate) +
                                        u" случаев, а отвечая наугад - в "_s +
                                        percent(cues.blindPassRate) + u" (верен в "_s +
                                        percent(cue.hitShare) + u" вопросов)"_s);
        }
        if (cues.questions >= 10 && cues.lengthRankPValue < 0.05) {
            QStringList ranks;
            for (const double r : cues.keyLengthRanks) {
                ranks << russian.toString(r, 'f', 1);
            }
            report_.warn(fileName_,
                         u"верные варианты неравномерно распределены по длине (от самого "
                         u"длинного к самому короткому: "_s +
                             ranks.join(u" / "_s) + u"; хи-квадрат "_s +
                             russian.toString(cues.lengthRankChiSquare, 'f', 1) + u", p = "_s +
                             russian.toString(cues.lengthRankPValue, 'f', 3) + u")"_s);
        }
        // Two of five values of a series are its ends: keys that never sit there are a cue.
        if (cues.seriesQuestions >= 5 && cues.seriesKeysAtExtremes * 5 < cues.seriesQuestions) {
            report_.warn(fileName_, u"в "_s + QString::number(cues.seriesQuestions) +
                                        u" вопросах с пятью числами верный ответ лишь в "_s +
                                        QString::number(cues.seriesKeysAtExtremes) +
                                        u" - наименьшее или наибольшее число"_s);
        }
    }

    const QString& fileName_;
    const QString& configFolder_;
    const knowledgetest::TestSettings& settings_;
    const knowledgetest::TestFiles& files_;
    Report& report_;
    const qint64 last_; // the highest number the test draws

    // The question being read: its number and its entries (case-folded key, value; the first of
    // each key).
    bool reading_ = false;
    qint32 number_ = 0;
    std::vector<std::pair<QString, QString>> entries_;

    std::vector<qint64> present_; // the numbers the test draws that have a section
    std::vector<std::pair<qint32, Report>> findings_;
    std::vector<cues::CueFacts> cues_;
    qint64 highest_ = 0;
    qint64 firstBeyond_ = 0;
    qint64 beyondCount_ = 0;
    int firstBeyondLine_ = 0;
};

} // namespace

void CheckQuestion(const QString& fileName, const QString& configFolder, qint32 number,
                   const knowledgetest::Question& question, const QString& ta, Report& report) {
    const QString at = u"[q"_s + QString::number(number) + u"]: "_s;
    const knowledgetest::QuestionItem& item = question.item;
    if (item.text.isEmpty()) {
        report.add(fileName, at + u"текст вопроса \"q\" пуст или отсутствует"_s);
    }
    // A question of two to four options has its last ones empty, as an import of such a question
    // writes it: the test shows them as empty buttons, so it is a warning; an empty option before
    // a written one stays a problem.
    int written = 5;
    while (written > 0 && item.options[written - 1].isEmpty()) {
        --written;
    }
    const bool fewer = written >= 2 && question.rightOption >= 1 && question.rightOption <= written;
    if (fewer && written < 5) {
        report.warn(fileName, at + u"вариантов "_s + QString::number(written) + u", a"_s +
                                  QString::number(written + 1) +
                                  u"-a5 пусты: тест покажет их пустыми"_s);
    }
    for (int i = 0; i < 5; ++i) {
        if (item.options[i].isEmpty()) {
            if (!(fewer && i >= written)) {
                report.add(fileName, at + u"вариант a"_s + QString::number(i + 1) +
                                         u" пуст или отсутствует"_s);
            }
            continue;
        }
        for (int j = 0; j < i; ++j) {
            if (item.options[j] == item.options[i]) {
                report.add(fileName, at + u"варианты a"_s + QString::number(j + 1) + u" и a"_s +
                                         QString::number(i + 1) + u" одинаковы"_s);
            }
        }
    }
    WarnOfLongTexts(fileName, at, item, report);
    if (question.rightOption == 0) {
        report.add(fileName, at + u"\"ta\" = "_s + Quote(ta) +
                                 u" не называет вариант от 1 до 5: ни один ответ на вопрос "
                                 u"не будет верным"_s);
    }
    if (!item.pageFile.isEmpty()) {
        const QString page = ResolveName(configFolder, item.pageFullName());
        if (!QFileInfo(page).isFile()) {
            report.add(fileName, at + u"страницы "_s + page + u" нет"_s);
        } else {
            CheckPageImages(page, u"[q"_s + QString::number(number) + u"]"_s, report);
        }
    }
}

void CheckQuestionFile(const QString& fileName, const QString& configFolder,
                       const knowledgetest::TestSettings& settings,
                       const knowledgetest::TestFiles& files, Report& report) {
    QuestionFileCheck(fileName, configFolder, settings, files, report).run();
}

} // namespace courseadmin::check
