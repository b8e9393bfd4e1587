#pragma once

// TForm1: the knowledge test's one window.
//
// The question area Panel1 holds the question number, the question text (Label2 in Panel2, which
// slides in and out with Timer6/Timer7), the five options (shown and hidden one after another by
// the chain Timer1..Timer5) and the question's page (Panel12/WebBrowser2, shown once the page has
// loaded). Beneath it: "Ответ", the verdict field and the two counters. Over it, once the test is
// finished: the result panel Panel6 with its pass or fail panel, and from there the review Panel4
// and the statistics view Panel10.
//
// The window only moves controls, timers and texts: it tells the run (knowledgetest/core/TestRun.h)
// what the student and the timers did and asks it what to show; the files, the judging and the
// counting are behind the run's recorder. The controls and their places are TForm1Layout's. Every
// handler runs through common::runGuarded, so a fault of a table or the access file reaches the
// user in the error box and ends that handler.

#include "common/web/PageControl.h"
#include "knowledgetest/core/ResultTableModel.h"
#include "knowledgetest/core/TestRecorder.h"
#include "knowledgetest/core/TestRun.h"
#include "knowledgetest/core/TestSettings.h"
#include "knowledgetest/windows/TForm1Layout.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace knowledgetest {

class TForm1 : public QWidget, private TForm1Layout {
    Q_OBJECT
public:
    // ownFolder: the folder of mc.ini and the folder that an empty folder value stands for.
    // The recorder that holds the test's files: in the program, the recorder process beside it
    // (PipeRecorder); by default one in this process, on the files of ownFolder's mc.ini.
    using RecorderFactory =
        std::function<std::unique_ptr<TestRecorder>(TestFiles& files, const RunSettings& settings)>;
    static std::unique_ptr<TestRecorder> InProcessRecorder(TestFiles& files,
                                                           const RunSettings& settings);

    explicit TForm1(QString ownFolder,
                    common::PageControlFactory pageFactory = common::CreateWebPageControl,
                    QWidget* parent = nullptr, RecorderFactory recorderFactory = InProcessRecorder);
    ~TForm1() override;

    const TestRun* run() const { return run_.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void ShowQuestion();
    void RadioButtonClick(int option);
    void UncheckOptions();
    void BitBtn1Click();
    void OptionTimerTimer(int k);
    void Timer6Timer();
    void Timer7Timer();
    void moveSlidingText(int x);
    void WebBrowser2NavigateComplete2();
    void FinishTest();

    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void ShowReviewItem();
    void WebBrowser1NavigateComplete2();

    void connectControls();
    void setVerdict(const QString& text, const QColor& colour);
    // Runs a handler through common::runGuarded; a session with the recorder that ends in it
    // leaves the test where it is, with the text in the question area.
    void Guarded(const std::function<void()>& body);
    void SessionEnded(const QString& text);
    void ShowWaiting(bool waiting);

    QString ownFolder_;
    common::PageControlFactory pageFactory_;
    RecorderFactory recorderFactory_;
    bool activated_ = false;
    std::unique_ptr<TestFiles> files_;
    std::unique_ptr<TestRecorder> recorder_;
    std::unique_ptr<TestRun> run_;

    std::array<QTimer*, 7> timers_{};
    // The question text's place in its slide, one step per tick of Timer6/Timer7; the text is
    // moved there on screen once a frame (slideFrame_).
    int slideX_ = 0;
    QTimer* slideFrame_ = nullptr;
    bool waiting_ = false;
    ResultTableModel* statistics_ = nullptr;
};

} // namespace knowledgetest
