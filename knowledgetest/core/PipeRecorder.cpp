#include "knowledgetest/core/PipeRecorder.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/RecorderProtocol.h"
#include "knowledgetest/core/TableLocation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

// The recorder gives up on a server first: its longest request (the start's check of two tables on
// one kept connection: one login, two steps) ends inside the window's wait, so the window hears
// the recorder's reason and never waits on a link that nothing answers.
static_assert(kConnectTimeoutSeconds * 1000 + 2 * kServerStepDeadlineMs <
              PipeTimes{}.replyTimeoutMs);

qint32 ToInt(const QString& text) {
    return text.toInt();
}

// Why a program did not start, in Russian: QProcess says it in Qt's English.
QString StartFailure(const QString& program) {
    const QFileInfo info(program);
    if (!program.contains(u'/')) {
        return u"программа не найдена"_s;
    }
    if (!info.exists()) {
        return u"нет такой программы"_s;
    }
    if (info.isDir() || !info.isExecutable()) {
        return u"это не программа или нет права ее запускать"_s;
    }
    return u"программа не запускается"_s;
}

// A reply's number: decimal digits only.
std::optional<qint32> Sequence(const QString& text) {
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    if (!ok || text.isEmpty() || text.size() > 9 || !text.front().isDigit()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

PipeRecorder::PipeRecorder(const QString& program, const QStringList& arguments, PipeTimes times,
                           Greeting greeting)
    : program_(program), times_(times) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel); // its log goes to ours
    process_.start(program, arguments, QIODevice::ReadWrite);
    // The greeting waits in the pipe (or in the process's write buffer until it has started).
    greetingPending_ = true;
    const QByteArray hello = EncodeLine(
        {QString::number(++sequence_), u"hello"_s, QString::number(kRecorderProtocolVersion)});
    if (process_.state() != QProcess::NotRunning) {
        process_.write(hello);
    }
    if (greeting == Greeting::Await) {
        AwaitGreeting();
    }
}

void PipeRecorder::AwaitGreeting() {
    if (!greetingPending_) {
        return;
    }
    greetingPending_ = false;
    if (!process_.waitForStarted()) {
        throw common::AppError(common::AppError::Kind::System,
                               u"Не удается запустить регистратор теста "_s + program_ + u": "_s +
                                   StartFailure(program_));
    }
    const QStringList version = Exchange(nullptr, 1, Records::Nothing);
    if (version.front() != QString::number(kRecorderProtocolVersion)) {
        throw common::AppError(common::AppError::Kind::System,
                               u"Регистратор теста "_s + program_ +
                                   u" говорит на другой версии протокола"_s);
    }
}

PipeRecorder::~PipeRecorder() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

void PipeRecorder::setWaitingObserver(std::function<void(bool waiting)> observer) {
    waiting_ = std::move(observer);
}

void PipeRecorder::EndSession(const QString& text, common::AppError::Kind kind) {
    ended_ = text;
    endedKind_ = kind;
    // The recorder reads the end of its input once it is done with the request it works on, and
    // marks an unfinished attempt abandoned; nothing more is ever read from it.
    process_.closeWriteChannel();
    throw RecorderSessionEnded(kind, text);
}

// What the student is told about the request a session ended in: never that something was not
// recorded, since a recorder that did not answer may still have done it.
QString PipeRecorder::Outcome(Records records) {
    switch (records) {
    case Records::Start:
        return u" Тест прерван: начата ли попытка, неизвестно."_s;
    case Records::Answer:
        return u" Тест прерван: записан ли ответ, неизвестно."_s;
    case Records::Result:
        return u" Тест прерван: записан ли результат теста, неизвестно."_s;
    case Records::Nothing:
        break;
    }
    return u" Работа с регистратором теста окончена."_s;
}

void PipeRecorder::ProtocolBroken(Records records) {
    EndSession(u"Регистратор теста "_s + program_ + u" ответил не по протоколу."_s +
               Outcome(records));
}

std::optional<QByteArray> PipeRecorder::WaitForLine(qint64 deadlineMs, Records records) {
    QElapsedTimer clock;
    clock.start();
    while (!process_.canReadLine()) {
        if (process_.state() != QProcess::Running) {
            EndSession(u"Регистратор теста "_s + program_ + u" завершился и не ответил."_s +
                       Outcome(records));
        }
        const qint64 remaining = deadlineMs - clock.elapsed();
        if (remaining <= 0) {
            return std::nullopt;
        }
        if (QCoreApplication::instance() == nullptr) {
            process_.waitForReadyRead(static_cast<int>(remaining)); // no window to keep drawn
            continue;
        }
        QEventLoop loop;
        bool woken = false;
        bool late = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            late = true;
            loop.quit();
        });
        const auto wake = [&] {
            woken = true;
            loop.quit();
        };
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &loop, wake);
        QObject::connect(&process_, &QProcess::finished, &loop, wake);
        deadline.start(static_cast<int>(remaining));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!woken && !late) {
            // The program is being ended under the waiting request.
            EndSession(u"Программа теста закрывается, пока регистратор теста отвечает."_s +
                       Outcome(records));
        }
    }
    QByteArray line = process_.readLine(kMaxRecorderLine + 1);
    line.chop(1);
    return line;
}

QStringList PipeRecorder::ReadReply(Records records) {
    for (;;) {
        const std::optional<QByteArray> line = WaitForLine(times_.replyTimeoutMs, records);
        if (!line) {
            EndSession(u"Регистратор теста "_s + program_ + u" не ответил за "_s +
                       QString::number((times_.replyTimeoutMs + 999) / 1000) + u" с."_s +
                       Outcome(records));
        }
        const auto fields = DecodeLine(*line);
        if (!fields || fields->size() < 2) {
            ProtocolBroken(records);
        }
        const std::optional<qint32> number = Sequence(fields->front());
        if (number && *number > 0 && *number < sequence_) {
            continue; // the late answer to an earlier request: never this one's
        }
        // A line the recorder could not read as a request is refused under the number 0.
        if (!number || (*number != sequence_ && !(*number == 0 && fields->at(1) == u"refused"_s))) {
            ProtocolBroken(records);
        }
        return fields->mid(1);
    }
}

QStringList PipeRecorder::Request(const QStringList& request, qsizetype count, Records records) {
    AwaitGreeting();
    return Exchange(&request, count, records);
}

QStringList PipeRecorder::Exchange(const QStringList* request, qsizetype count, Records records) {
    if (!ended_.isEmpty()) {
        throw RecorderSessionEnded(endedKind_, ended_);
    }
    if (busy_) {
        // The earlier request's reply ends this wait; the same call may then come again.
        throw common::AppError(common::AppError::Kind::Retryable,
                               "Регистратор теста еще отвечает на прежний запрос");
    }
    busy_ = true;
    bool announced = false;
    QTimer waiting;
    waiting.setSingleShot(true);
    QObject::connect(&waiting, &QTimer::timeout, &waiting, [&] {
        announced = true;
        if (waiting_) {
            waiting_(true);
        }
    });
    struct Done {
        PipeRecorder& self;
        bool& announced;
        ~Done() {
            self.busy_ = false;
            if (announced && self.waiting_) {
                self.waiting_(false);
            }
        }
    } done{*this, announced};
    if (QCoreApplication::instance() != nullptr) {
        waiting.start(times_.waitingAfterMs); // no event loop, no window to tell
    }

    if (request != nullptr) {
        const QByteArray line = EncodeLine(QStringList{QString::number(++sequence_)} + *request);
        if (process_.write(line) != line.size()) {
            EndSession(u"Регистратор теста "_s + program_ + u" не принимает запросы."_s +
                       Outcome(Records::Nothing));
        }
    }
    QStringList reply = ReadReply(records);
    if (reply.size() == 2 && reply.front() == u"retry"_s) {
        throw common::AppError(common::AppError::Kind::Retryable, reply[1]);
    }
    if (reply.size() == 2 && reply.front() == u"refused"_s) {
        EndSession(reply[1], common::AppError::Kind::User);
    }
    if (reply.size() != count + 1 || reply.front() != u"ok"_s) {
        ProtocolBroken(records);
    }
    reply.removeFirst();
    return reply;
}

RegistrationRecord PipeRecorder::Registration() {
    const QStringList r = Request({u"registration"_s}, 5, Records::Nothing);
    return {r[0], r[1], r[2], r[3], r[4]};
}

void PipeRecorder::BeginTest() {
    attempt_ = Request({u"begin"_s}, 1, Records::Start)[0].toLongLong();
}

qint32 PipeRecorder::DrawQuestion() {
    const QStringList q = Request({u"question"_s}, 9, Records::Nothing);
    drawnNumber_ = q[0].toInt();
    drawn_ = {q[1], q[2], q[3], {q[4], q[5], q[6], q[7], q[8]}};
    return drawnNumber_;
}

QuestionItem PipeRecorder::Question(qint32 number) {
    if (number != drawnNumber_ || number == 0) {
        throw common::AppError(common::AppError::Kind::User, u"Регистратор теста "_s + program_ +
                                                                 u" не выбирал вопрос "_s +
                                                                 QString::number(number));
    }
    drawnNumber_ = 0;
    return drawn_;
}

AnswerVerdict PipeRecorder::Answer(const GivenAnswer& answer) {
    const QStringList v = Request({u"answer"_s, QString::number(answer.ordinal),
                                   QString::number(answer.number), QString::number(answer.chosen)},
                                  3, Records::Answer);
    return {v[0] == u"1"_s, ToInt(v[1]), ToInt(v[2])};
}

TestResult PipeRecorder::Finish() {
    const QStringList r = Request({u"finish"_s}, 5, Records::Result);
    return {ToInt(r[0]), ToInt(r[1]), ToInt(r[2]), r[3] == u"1"_s, r[4]};
}

ReviewItem PipeRecorder::Review(qint32 number) {
    const QStringList r = Request({u"review"_s, QString::number(number)}, 4, Records::Nothing);
    return {r[0], r[1], r[2], r[3]};
}

QStringList PipeRecorder::Journal(const QStringList& fields, qsizetype count) {
    return Request(QStringList{u"journal"_s} + fields, count, Records::Nothing);
}

qint32 PipeRecorder::ResultRowCount() {
    return Request({u"rowcount"_s}, 1, Records::Nothing)[0].toInt();
}

std::vector<QStringList> PipeRecorder::ResultRowRange(qint32 first, qint32 count) {
    const QStringList head = Request(
        {u"rowrange"_s, QString::number(first), QString::number(count)}, 1, Records::Nothing);
    const int given = head[0].toInt();
    if (given != count) {
        ProtocolBroken(Records::Nothing);
    }
    std::vector<QStringList> rows;
    rows.reserve(static_cast<std::size_t>(std::max(given, 0)));
    busy_ = true; // the rows are part of the reply: no other request in between
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{busy_};
    for (int i = 0; i < given; ++i) {
        QStringList row = ReadReply(Records::Nothing);
        if (row.isEmpty() || row.front() != u"row"_s) {
            ProtocolBroken(Records::Nothing);
        }
        row.removeFirst();
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace knowledgetest
