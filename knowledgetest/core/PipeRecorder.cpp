#include "knowledgetest/core/PipeRecorder.h"

#include "common/core/AppError.h"
#include "knowledgetest/core/RecorderProtocol.h"
#include "knowledgetest/core/TableLocation.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace knowledgetest {
namespace {

// A table append waits up to its busy timeout for other writers; the reply may wait as long.
constexpr int kReplyTimeoutMs = 60000;
// The recorder gives up on a server first: its longest request (the start's check of two tables on
// one kept connection: one login, two steps) ends inside the window's wait, so the window hears
// the recorder's reason and never waits on a link that nothing answers.
static_assert(kConnectTimeoutSeconds * 1000 + 2 * kServerStepDeadlineMs < kReplyTimeoutMs);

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

} // namespace

PipeRecorder::PipeRecorder(const QString& program, const QStringList& arguments)
    : program_(program) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel); // its log goes to ours
    process_.start(program, arguments, QIODevice::ReadWrite);
    if (!process_.waitForStarted()) {
        throw common::AppError((u"Не удается запустить регистратор теста "_s + program + u": "_s +
                                StartFailure(program))
                                   .toStdString());
    }
    const QStringList version = Request({u"hello"_s, QString::number(kRecorderProtocolVersion)}, 1);
    if (version.front() != QString::number(kRecorderProtocolVersion)) {
        throw common::AppError(
            (u"Регистратор теста "_s + program + u" говорит на другой версии протокола"_s)
                .toStdString());
    }
}

PipeRecorder::~PipeRecorder() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

QStringList PipeRecorder::ReadReply() {
    while (!process_.canReadLine()) {
        if (process_.state() != QProcess::Running && process_.bytesAvailable() == 0) {
            throw common::AppError(
                (u"Регистратор теста "_s + program_ + u" завершился и не ответил"_s).toStdString());
        }
        if (!process_.waitForReadyRead(kReplyTimeoutMs) && !process_.canReadLine()) {
            throw common::AppError(
                (u"Регистратор теста "_s + program_ + u" не ответил"_s).toStdString());
        }
    }
    QByteArray line = process_.readLine(kMaxRecorderLine + 1);
    line.chop(1);
    const auto fields = DecodeLine(line);
    if (!fields) {
        throw common::AppError(
            (u"Регистратор теста "_s + program_ + u" ответил не по протоколу"_s).toStdString());
    }
    return *fields;
}

QStringList PipeRecorder::Request(const QStringList& request, qsizetype count) {
    const QByteArray line = EncodeLine(request);
    if (process_.write(line) != line.size()) {
        throw common::AppError(
            (u"Регистратор теста "_s + program_ + u" не принимает запросы"_s).toStdString());
    }
    QStringList reply = ReadReply();
    if (reply.size() == 2 && reply.front() == u"error"_s) {
        throw common::AppError(reply[1].toStdString());
    }
    if (reply.size() != count + 1 || reply.front() != u"ok"_s) {
        throw common::AppError(
            (u"Регистратор теста "_s + program_ + u" ответил не по протоколу"_s).toStdString());
    }
    reply.removeFirst();
    return reply;
}

RegistrationRecord PipeRecorder::Registration() {
    const QStringList r = Request({u"registration"_s}, 5);
    return {r[0], r[1], r[2], r[3], r[4]};
}

void PipeRecorder::BeginTest() {
    Request({u"begin"_s}, 0);
}

qint32 PipeRecorder::DrawQuestion(qint32) {
    const QStringList q = Request({u"question"_s}, 9);
    drawnNumber_ = q[0].toInt();
    drawn_ = {q[1], q[2], q[3], {q[4], q[5], q[6], q[7], q[8]}};
    return drawnNumber_;
}

QuestionItem PipeRecorder::Question(qint32 number) {
    if (number != drawnNumber_ || number == 0) {
        throw common::AppError((u"Регистратор теста "_s + program_ + u" не выбирал вопрос "_s +
                                QString::number(number))
                                   .toStdString());
    }
    drawnNumber_ = 0;
    return drawn_;
}

AnswerVerdict PipeRecorder::Answer(const GivenAnswer& answer) {
    const QStringList v = Request({u"answer"_s, QString::number(answer.ordinal),
                                   QString::number(answer.number), QString::number(answer.chosen)},
                                  3);
    return {v[0] == u"1"_s, ToInt(v[1]), ToInt(v[2])};
}

TestResult PipeRecorder::Finish() {
    const QStringList r = Request({u"finish"_s}, 5);
    return {ToInt(r[0]), ToInt(r[1]), ToInt(r[2]), r[3] == u"1"_s, r[4]};
}

ReviewItem PipeRecorder::Review(qint32 number) {
    const QStringList r = Request({u"review"_s, QString::number(number)}, 4);
    return {r[0], r[1], r[2], r[3]};
}

qint32 PipeRecorder::ResultRowCount() {
    return Request({u"rowcount"_s}, 1)[0].toInt();
}

std::vector<QStringList> PipeRecorder::ResultRowRange(qint32 first, qint32 count) {
    const QStringList head =
        Request({u"rowrange"_s, QString::number(first), QString::number(count)}, 1);
    const int given = head[0].toInt();
    const auto broken = [&] {
        return common::AppError(
            (u"Регистратор теста "_s + program_ + u" ответил не по протоколу"_s).toStdString());
    };
    if (given != count) {
        throw broken();
    }
    std::vector<QStringList> rows;
    rows.reserve(static_cast<std::size_t>(std::max(given, 0)));
    for (int i = 0; i < given; ++i) {
        QStringList row = ReadReply();
        if (row.isEmpty() || row.front() != u"row"_s) {
            throw broken();
        }
        row.removeFirst();
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace knowledgetest
