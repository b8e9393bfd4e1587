#pragma once

// The line protocol between the test's window and its recorder process (testrecorder), which
// alone holds the question file, the registration file, the tables and the access file.
//
// Every message is one line of UTF-8 text ended by "\n": fields separated by a tab, and in a field
// a backslash, tab, line feed and carriage return written as "\\", "\t", "\n", "\r". The window
// numbers its requests (each number greater than the one before, from 1) and puts the number
// first; the recorder answers each request with one line that repeats the number, then its kind:
//
//   N ok values...     done
//   N retry text       failed, nothing recorded; the student may try again (a busy table, a
//                      lost server)
//   N refused text     the recorder's rules refuse it (out of order, out of range, over a limit
//                      of attempts): the session is over and the recorder ends
//
// A line that is no request (or whose number is not greater than the last) is refused with the
// number 0. The window takes a reply only when its number is the pending request's (or 0 with
// "refused"): an older one is stale and dropped. Only "rowrange" is followed by the lines of the
// rows, each with the request's number. Version 3 (below, the number is left out):
//
//   hello 3                       -> ok 3                 (first; no other request before it)
//   registration                  -> ok Family Name FN Group NZ
//   begin                         -> ok attempt           (tables can take rows; access file 0;
//                                    the attempt's identifier; refused over a limit of attempts)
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
//   journal lesson variant separator name text..
//                                 -> ok rightCount dayAttempt verdict1 .. verdictN
//                                    (a lesson's check, judged and kept by the recorder in the
//                                    lessons' journal: lessons/journal/core/JournalService.h)
//
// The order and the values are the recorder's own rules (RecorderSession.h, kept by the recorder
// the server serves): a right option never leaves it before the test is finished, and a request
// out of order or with a value out of range is refused, logged, and records nothing.

#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/core/RecorderSession.h"
#include "knowledgetest/core/TestRecorder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace knowledgetest {

inline constexpr int kRecorderProtocolVersion = 3;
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

// The lessons' journal kept by the same recorder, for the "journal" requests of a lesson's window.
class JournalService {
public:
    virtual ~JournalService() = default;
    // The reply's values for the request's fields after "journal". Throws RecorderRefusal for what
    // the recorder's rules refuse (the session ends) and common::AppError for a failed write (the
    // window may send it again).
    virtual QStringList Record(const QStringList& fields) = 0;
};

// The recorder's side: answers each request line from the recorder it serves, checking each
// against that recorder's session (the recorder draws the questions).
class RecorderServer {
public:
    // log: where refused requests are reported (the recorder's standard error).
    RecorderServer(LocalRecorder& recorder, std::function<void(const QString&)> log,
                   FileRight* fileRight = nullptr);

    // The reply to one line (without its "\n"); one or more lines, each ended by "\n".
    QByteArray Handle(QByteArrayView line);

    // After a refusal: the session is over, every later request is refused.
    bool ended() const { return ended_; }

    // Where "journal" requests go; without one they are unknown requests.
    void setJournal(JournalService* journal) { journal_ = journal; }

private:
    QByteArray Reply(const QString& kind, const QStringList& values) const;
    QByteArray Refuse(const QString& why, QByteArrayView line, qint32 sequence = 0);
    // A refusal in the recorder's own words (RefusalText): the session ends.
    QByteArray RecorderRefused(const QString& text);
    // The reply to a request the session refuses, in the protocol's words where it has some.
    QByteArray Refused(SessionRefusal refusal, SessionRequest request, QByteArrayView line);

    LocalRecorder& recorder_;
    std::function<void(const QString&)> log_;
    FileRight* fileRight_;
    JournalService* journal_ = nullptr;
    qint32 sequence_ = 0; // the number of the request being answered, then of the last one
    bool greeted_ = false;
    bool ended_ = false;
};

} // namespace knowledgetest
