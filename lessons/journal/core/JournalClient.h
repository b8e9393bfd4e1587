#pragma once

// The lesson window's side of the lessons' journal: each completed check goes to the recorder
// (testrecorder, started as a child on the first check, as the test's window does), which judges
// it itself and keeps its row. The window shows nothing of it unless the row could not be kept.

#include "lessons/journal/core/LessonJudging.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace knowledgetest {
class PipeRecorder;
}

namespace lessonjournal {

struct JournalCheck {
    int variant = 0;
    char separator = ',';
    QString student;      // "Ф.И.О." as typed
    TypedAnswers answers; // per problem, per answer place, as LessonRun keeps them
};

class JournalClient {
public:
    // lesson: the lesson's number (LessonDescriptor::number); program and arguments: the recorder;
    // table: the setting, for messages.
    JournalClient(int lesson, QString program, QStringList arguments, QString table);
    ~JournalClient();
    JournalClient(const JournalClient&) = delete;
    JournalClient& operator=(const JournalClient&) = delete;

    // Sends one check. Returns an empty text when its row is kept, else the Russian message for
    // the student, naming the table. A session the recorder ended is begun anew next time.
    QString Record(const JournalCheck& check);

private:
    int lesson_;
    QString program_;
    QStringList arguments_;
    QString table_;
    std::unique_ptr<knowledgetest::PipeRecorder> recorder_;
};

// The client of the lesson in lessonFolder (with its trailing "/") whose mc.ini names a journal,
// speaking to the recorder of the package's test folder; nothing when the journal is off.
std::unique_ptr<JournalClient> JournalClientFor(int lesson, const QString& lessonFolder);

} // namespace lessonjournal
