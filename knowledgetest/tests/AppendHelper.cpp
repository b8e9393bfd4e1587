// Appends COUNT answer rows to an AnswerLog (a file or a server table), as one copy of the test
// would, with "Nquest" 1 to COUNT and "Family" TAG. Prints "ok N" for every row acknowledged and
// "failed N" for every refused one. Without --keep-going it stops at the first failure; exits 0
// when every append succeeded. --pause MS waits between appends. --kept keeps one connection for
// all rows, as a test's recorder does (AttemptTables), after the recorder's start check of both
// tables (TABLE then holds a ResultTable too), instead of one per row.

#include "common/core/AppError.h"
#include "knowledgetest/core/StatTables.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TABLE COUNT TAG [--keep-going] [--pause MS]\n", argv[0]);
        return 2;
    }
    const QString table = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    knowledgetest::RegistrationRecord student;
    student.Family = QString::fromLocal8Bit(argv[3]);
    bool keepGoing = false;
    bool kept = false;
    int pauseMs = 0;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep-going") == 0) {
            keepGoing = true;
        } else if (std::strcmp(argv[i], "--kept") == 0) {
            kept = true;
        } else if (std::strcmp(argv[i], "--pause") == 0 && i + 1 < argc) {
            pauseMs = std::atoi(argv[++i]);
        }
    }
    int failures = 0;
    knowledgetest::AttemptTables tables(table, table);
    if (kept) {
        try {
            tables.Check();
        } catch (const common::AppError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    for (int i = 1; i <= count; ++i) {
        try {
            const knowledgetest::AnswerRow row{
                QDate::currentDate(), QTime::currentTime(), student, i, i, 1, true};
            if (kept) {
                tables.AppendAnswer(row);
            } else {
                knowledgetest::AppendAnswer(table, row);
            }
            std::printf("ok %d\n", i);
        } catch (const common::AppError& error) {
            ++failures;
            std::printf("failed %d\n", i);
            std::fprintf(stderr, "%s\n", error.what());
            if (!keepGoing) {
                std::fflush(stdout);
                return 1;
            }
        }
        std::fflush(stdout);
        if (pauseMs > 0) {
            QThread::msleep(static_cast<unsigned long>(pauseMs));
        }
    }
    return failures == 0 ? 0 : 1;
}
