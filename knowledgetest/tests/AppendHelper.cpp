// Appends COUNT answer rows to an AnswerLog file, as one copy of the test would, and exits 0 when
// every append succeeded. Used by the test of several programs appending at once.

#include "common/core/AppError.h"
#include "knowledgetest/core/StatTables.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE COUNT TAG\n", argv[0]);
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    knowledgetest::RegistrationRecord student;
    student.Family = QString::fromLocal8Bit(argv[3]);
    try {
        for (int i = 1; i <= count; ++i) {
            knowledgetest::AppendAnswer(
                file, {QDate::currentDate(), QTime::currentTime(), student, i, i, 1, true});
        }
    } catch (const common::AppError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
