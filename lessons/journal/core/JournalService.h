#pragma once

// The recorder's side of the lessons' journal: the "journal" request of a lesson's window
// (knowledgetest/core/RecorderProtocol.h) becomes one row of the lesson's journal table.
//
//   journal lesson variant separator name text(1,1) .. text(1,P) .. text(N,1) .. text(N,P)
//     lesson the lesson's number (1 for lesson1), variant 1..10, separator the window's decimal
//     separator ("," or "."), name "Ф.И.О." as typed, then for each of the lesson's N problems the
//     texts its P answer places hold (empty: never answered)
//   -> ok rightCount dayAttempt verdict1 .. verdictN
//
// The recorder trusts the window for nothing but the texts it typed: the lesson's folder is the
// package's own beside the recorder's folder, the table is the one that folder's mc.ini names, the
// variant file is read here, and the verdicts are the lesson's own check (LessonJudging.h). A
// protected recorder takes a lesson's folder, its mc.ini and its dano.dat only when root alone
// may change them.

#include "knowledgetest/core/RecorderIdentity.h"
#include "knowledgetest/core/RecorderProtocol.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace lessonjournal {

class LessonJournalService final : public knowledgetest::JournalService {
public:
    // recorderFolder: the folder the lessons' folders are taken from (with its trailing "/").
    LessonJournalService(QString recorderFolder, knowledgetest::RecorderIdentity identity,
                         bool protectedRecorder,
                         std::function<QDateTime()> clock = &QDateTime::currentDateTime);

    QStringList Record(const QStringList& fields) override;

private:
    QString recorderFolder_;
    knowledgetest::RecorderIdentity identity_;
    bool protected_;
    std::function<QDateTime()> clock_;
};

} // namespace lessonjournal
