// The anchor of the test start benchmark without a figure: the least a Qt Widgets program does to
// show a question as the test does, with the same kinds of controls and fonts (a caption, the
// question text in Times New Roman, five radio buttons, a push button, a read-only field) and the
// recorder's start: once the window is shown it starts the recorder given as its one argument,
// waits for its greeting and then puts the question text into Label2.
//
// Usage: knowledgetest_minimal_question_window RECORDER

#include "knowledgetest/core/PipeRecorder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    const QString recorderProgram = QString::fromLocal8Bit(argv[1]);
    QWidget window;
    window.setWindowTitle(u"Тест"_s);
    auto* layout = new QVBoxLayout(&window);
    QFont bigger = window.font();
    bigger.setPointSize(11);
    auto* caption = new QLabel(u"Вопрос № 1"_s);
    caption->setFont(bigger);
    layout->addWidget(caption);
    auto* question = new QLabel;
    question->setObjectName(u"Label2"_s);
    question->setWordWrap(true);
    question->setFont(QFont(u"Times New Roman"_s, 14));
    layout->addWidget(question);
    for (int k = 1; k <= 5; ++k) {
        auto* option = new QRadioButton(u"Ответ "_s + QString::number(k));
        option->setFont(QFont(u"Times New Roman"_s, 13));
        layout->addWidget(option);
    }
    layout->addWidget(new QPushButton(u"Ответ"_s));
    auto* verdict = new QLineEdit;
    verdict->setReadOnly(true);
    verdict->setFont(bigger);
    layout->addWidget(verdict);
    window.resize(920, 640);
    window.show();

    std::unique_ptr<knowledgetest::PipeRecorder> recorder;
    QTimer::singleShot(0, &window, [&] {
        recorder = std::make_unique<knowledgetest::PipeRecorder>(recorderProgram, QStringList());
        question->setText(u"Каким длинам волн соответствуют три окна прозрачности кварцевого "
                          u"оптического волокна?"_s);
    });
    return QApplication::exec();
}
