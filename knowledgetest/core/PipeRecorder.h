#pragma once

// PipeRecorder: the TestRecorder of the test's window, a recorder process (testrecorder) started
// as a child and spoken to over its standard input and output in the line protocol of
// RecorderProtocol.h. The window so never opens the question file, the registration file, the
// tables or the access file itself: in a protected install it could not.

#include "knowledgetest/core/TestRecorder.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace knowledgetest {

class PipeRecorder final : public TestRecorder {
public:
    // Starts program with arguments and greets it. Throws common::AppError naming the program.
    PipeRecorder(const QString& program, const QStringList& arguments);
    // Closes the pipe: a recorder whose test is not finished ends without writing a pass.
    ~PipeRecorder() override;
    PipeRecorder(const PipeRecorder&) = delete;
    PipeRecorder& operator=(const PipeRecorder&) = delete;

    RegistrationRecord Registration() override;
    void BeginTest() override;
    qint32 DrawQuestion(qint32 proposed) override;
    QuestionItem Question(qint32 number) override;
    AnswerVerdict Answer(const GivenAnswer& answer) override;
    TestResult Finish() override;
    ReviewItem Review(qint32 number) override;
    qint32 ResultRowCount() override;
    std::vector<QStringList> ResultRowRange(qint32 first, qint32 count) override;

private:
    // Sends one request and returns the reply's values after "ok" (exactly count of them).
    // Throws common::AppError with the recorder's error text, or when it does not answer.
    QStringList Request(const QStringList& request, qsizetype count);
    QStringList ReadReply();

    QString program_;
    qint32 drawnNumber_ = 0;
    QuestionItem drawn_; // the question the recorder drew, until it is asked for
    QProcess process_;
};

} // namespace knowledgetest
