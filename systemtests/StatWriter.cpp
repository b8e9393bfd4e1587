// Appends rows to the knowledge test's two tables as a copy of the test program would, through the
// test's own table code, and reports on stdout every append that has returned ("A n" for answer
// row n, "R n" for result row n), written unbuffered so that a killed writer leaves no doubt
// which appends had returned.
//
//   statwriter ANSWERS RESULTS TAG ANSWER_ROWS RESULT_ROWS [FILE_SIZE_LIMIT]
//
// Answer row n carries Family = TAG and Nquest = n; result row n carries Family = TAG and
// t_ansv = n. Result rows are spread evenly among the answer rows. With FILE_SIZE_LIMIT the
// process may not make any file larger than that many bytes (a full disk for this process).
// Exit status 0 when every append succeeded; 1, with the error text on stderr, when one failed.

#include "common/core/AppError.h"
#include "knowledgetest/core/StatTables.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void Acknowledge(char table, long n) {
    const std::string line = std::string(1, table) + ' ' + std::to_string(n) + '\n';
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, p, left);
        if (written <= 0) {
            std::_Exit(3);
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr,
                     "usage: %s ANSWERS RESULTS TAG ANSWER_ROWS RESULT_ROWS [FILE_SIZE_LIMIT]\n",
                     argv[0]);
        return 2;
    }
    if (argc == 7) {
        const rlim_t limit = std::strtoull(argv[6], nullptr, 10);
        const rlimit fsize{limit, limit};
        // Without SIGXFSZ ignored the kernel would kill the process; ignored, the write fails.
        std::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    const QString answers = QString::fromLocal8Bit(argv[1]);
    const QString results = QString::fromLocal8Bit(argv[2]);
    knowledgetest::RegistrationRecord student;
    student.Family = QString::fromLocal8Bit(argv[3]);
    student.Name = QStringLiteral("Нагрузка");
    const long answerRows = std::strtol(argv[4], nullptr, 10);
    const long resultRows = std::strtol(argv[5], nullptr, 10);
    long resultsDone = 0;
    try {
        for (long n = 1; n <= answerRows; ++n) {
            knowledgetest::AppendAnswer(answers, {QDate::currentDate(), QTime::currentTime(),
                                                  student, static_cast<qint32>(n),
                                                  static_cast<qint32>(n % 50 + 1), 3, n % 2 == 0});
            Acknowledge('A', n);
            // Result row k follows answer row ceil(k * answerRows / resultRows).
            while (resultsDone < resultRows && (resultsDone + 1) * answerRows <= n * resultRows) {
                ++resultsDone;
                knowledgetest::AppendResult(results,
                                            {QDate::currentDate(), QTime::currentTime(), student,
                                             static_cast<qint32>(resultsDone), 2, 4});
                Acknowledge('R', resultsDone);
            }
        }
        while (resultsDone < resultRows) {
            ++resultsDone;
            knowledgetest::AppendResult(results, {QDate::currentDate(), QTime::currentTime(),
                                                  student, static_cast<qint32>(resultsDone), 2, 4});
            Acknowledge('R', resultsDone);
        }
    } catch (const common::AppError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
