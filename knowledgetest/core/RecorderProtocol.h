#pragma once

// The line protocol between the test's window and its recorder process (testrecorder), which
// alone holds the question file, the registration file, the tables and the access file.
//
// Every message is one line of UTF-8 text ended by "\n": fields separated by a tab, and in a field
// a backslash, tab, line feed and carriage return written as "\\", "\t", "\n", "\r". The window
// sends a request, the recorder answers it with one line, "ok" and the values, or "error" and a
// text for the user; only "rowrange" is followed by the lines of the rows. Version 2:
//
//   hello 2                       -> ok 2                 (first; no other request before it)
//   registration                  -> ok Family Name FN Group NZ
//   begin                         -> ok                   (tables can take rows; access file 0)
//   question                      -> ok N text pageFile pagePath option1 .. option5
//                                    (the recorder draws N; the test's count of them, no more)
//   answer ordinal N chosen       -> ok right rightCount wrongCount   (right: 1 or 0)
//   finish                        -> ok right wrong grade passed accessError
//                                    (only when every question of the test has its answer)
//   review N                      -> ok text correctText pageFile pagePath
//   rowcount                      -> ok count             (rows of the result table)
//   rowrange first count          -> ok count, then count lines: row Date_ Time_ .. res
//                                    (rows first .. first+count-1, oldest first; inside the
//                                    table and at most kMaxResultRowsPerRequest of them)
//
// The order and the values are the recorder's own rules (TestRecorder.h): a right option never
// leaves it before the test is finished, and a request out of order or with a value out of range
// is refused with "error", logged, and records nothing.

#include "knowledgetest/core/TestRecorder.h"
#include "knowledgetest/core/TestRun.h"
#include "knowledgetest/core/TestSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

namespace knowledgetest {

inline constexpr int kRecorderProtocolVersion = 2;
// A longer line is no message of this protocol.
inline constexpr qsizetype kMaxRecorderLine = 256 * 1024;

// One line from its fields, "\n" included.
QByteArray EncodeLine(const QStringList& fields);
// The fields of a line (without its "\n"); nothing when it is no well-formed line.
std::optional<QStringList> DecodeLine(QByteArrayView line);

// The right to open the test's files (the recorder's group), held only while a request works on
// them; nothing (nullptr) where the recorder runs with the user's own rights.
class FileRight {
public:
    virtual ~FileRight() = default;
    virtual void Raise() = 0;
    virtual void Lower() = 0;

    class Held {
    public:
        explicit Held(FileRight* right) : right_(right) {
            if (right_) {
                right_->Raise();
            }
        }
        ~Held() {
            if (right_) {
                right_->Lower();
            }
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        FileRight* right_;
    };
};

// The recorder's side: answers each request line from the recorder it serves.
class RecorderServer {
public:
    // log: where refused requests are reported (the recorder's standard error).
    // limits: the test's settings (the questions drawn from and their count); seed: the drawing's.
    RecorderServer(TestRecorder& recorder, std::function<void(const QString&)> log,
                   const RunSettings& limits, std::uint32_t seed, FileRight* fileRight = nullptr);

    // The reply to one line (without its "\n"); one or more lines, each ended by "\n".
    QByteArray Handle(QByteArrayView line);

private:
    QByteArray Refuse(const QString& why, QByteArrayView line);
    // A test of nQuestionsTest 0 or less asks one question, as the run does.
    qint32 questionsInTest() const { return std::max<qint32>(limits_.nQuestionsTest, 1); }

    TestRecorder& recorder_;
    std::function<void(const QString&)> log_;
    RunSettings limits_;
    QuestionDraw draw_;
    qint32 asked_ = 0;
    qint32 answered_ = 0;
    FileRight* fileRight_;
    bool greeted_ = false;
    bool checked_ = false;
    bool finished_ = false;
};

} // namespace knowledgetest
