// A recorder for the tests of the window's side of the pipe: the real recorder's work on the
// files (LocalRecorder behind RecorderServer) with one reply put out of step on purpose.
//
//   knowledgetest_slow_recorder FOLDER/ REQUEST OCCURRENCE DELAY_MS [stale]
//
// The reply to the OCCURRENCE-th request named REQUEST is written DELAY_MS after the request's
// work is done (its row is in the table by then); with "stale" a reply carrying the previous
// request's number goes first.

#include "common/platform/System.h"
#include "knowledgetest/core/LocalRecorder.h"
#include "knowledgetest/core/RecorderProtocol.h"
#include "knowledgetest/core/TestStart.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;
using namespace knowledgetest;

int main(int argc, char** argv) {
    if (argc < 5) {
        return 2;
    }
    common::IgnoreBrokenPipe();
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString slowRequest = QString::fromLocal8Bit(argv[2]);
    const int occurrence = std::atoi(argv[3]);
    const int delayMs = std::atoi(argv[4]);
    const bool stale = argc > 5 && std::string(argv[5]) == "stale";

    const auto test = StartTest(folder, [](TestFiles& files, const RunSettings& settings) {
        return std::make_unique<LocalRecorder>(files, settings, 11, &QDateTime::currentDateTime,
                                               RecorderIdentity{u"student"_s, u"classroom"_s});
    });
    RecorderServer server(*test.recorder, [](const QString&) {});
    int seen = 0;
    QByteArray line;
    while (common::ReadStandardInputLine(line, kMaxRecorderLine)) {
        const auto fields = DecodeLine(line);
        const bool slow =
            fields && fields->size() >= 2 && fields->at(1) == slowRequest && ++seen == occurrence;
        const QByteArray reply = server.Handle(line);
        if (slow) {
            if (stale) {
                const qint32 previous = fields->front().toInt() - 1;
                common::WriteStandardOutput(
                    EncodeLine({QString::number(previous), u"ok"_s, u"1"_s, u"9"_s, u"9"_s}));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        }
        if (!common::WriteStandardOutput(reply) || server.ended()) {
            break;
        }
    }
    test.recorder->Abandon();
    return 0;
}
