// Appends the simulated class's attempts to an answer table and a result table as one of several
// computers would: writer INDEX of WRITERS takes the students whose number leaves INDEX when
// divided by WRITERS, and writes each answer and each finished test's result as it goes.
// Usage: courseadmin_class_writer ANSWERS RESULTS WRITERS INDEX GO [attempts]
// (it starts once the file GO is there, so that all writers start together; with "attempts" it
// begins and ends each attempt in the Attempts table and names it in its rows, as the recorder
// does, else it writes rows as an older recorder did, without attempts)

#include "courseadmin/tests/SimulatedClass.h"
#include "knowledgetest/core/StatTables.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <exception>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6 && args.size() != 7) {
        std::fprintf(stderr, "usage: courseadmin_class_writer ANSWERS RESULTS WRITERS INDEX GO\n");
        return 2;
    }
    for (int waited = 0; !QFileInfo::exists(args[5]); ++waited) {
        if (waited > 60000) {
            std::fprintf(stderr, "courseadmin_class_writer: no start signal\n");
            return 1;
        }
        QThread::msleep(1);
    }
    const int writers = args[3].toInt();
    const bool withAttempts = args.size() == 7 && args[6] == u"attempts"_s;
    const int index = args[4].toInt();
    try {
        for (const simclass::SimAttempt& attempt : simclass::MakeClass()) {
            if (attempt.student % writers != index) {
                continue;
            }
            const knowledgetest::RegistrationRecord student =
                simclass::StudentRecord(attempt.student);
            const qint64 id =
                withAttempts
                    ? knowledgetest::BeginAttempt(
                          args[1], {student, u"student"_s, u"pc"_s + args[4], attempt.start}, {})
                          .id
                    : 0;
            for (std::size_t k = 0; k < attempt.answers.size(); ++k) {
                const simclass::SimAnswer& a = attempt.answers[k];
                const QDateTime when = attempt.answerTime(k);
                knowledgetest::AppendAnswer(args[1],
                                            {when.date(), when.time(), student, qint32(k + 1),
                                             a.question, a.chosen, a.right, id});
                // A pause between answers, as a student makes, lets the other writers in.
                QThread::usleep(300);
            }
            if (withAttempts) {
                knowledgetest::EndAttempt(args[1], id,
                                          attempt.finished ? knowledgetest::AttemptState::Finished
                                                           : knowledgetest::AttemptState::Abandoned,
                                          attempt.resultTime());
            }
            if (attempt.finished) {
                const int right = attempt.score();
                const int wrong = simclass::kTestLength - right;
                const QDateTime when = attempt.resultTime();
                knowledgetest::AppendResult(args[2], {when.date(), when.time(), student, right,
                                                      wrong, simclass::GradeOf(wrong), id});
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "courseadmin_class_writer: %s\n", error.what());
        return 1;
    }
    return 0;
}
