// Enter and Space on a focused control, with the application's button keys installed: Enter
// presses push and tool buttons (once, also when installed twice, and not when disabled or with a
// modifier held) and leaves radio buttons, check boxes and edits their own meaning.

#include "common/widgets/ButtonKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

class ButtonKeysTest : public QObject {
    Q_OBJECT

    QWidget window_;
    QPushButton* push_ = new QPushButton(QStringLiteral("Ответ"), &window_);
    QToolButton* tool_ = new QToolButton(&window_);
    QRadioButton* radio_ = new QRadioButton(QStringLiteral("Вариант"), &window_);
    QCheckBox* check_ = new QCheckBox(QStringLiteral("Флажок"), &window_);
    QLineEdit* edit_ = new QLineEdit(&window_);
    int pushes_ = 0;
    int toolPushes_ = 0;
    int returns_ = 0;

    // Gives the control the focus and types the key to it as the window system would.
    void type(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        control->setFocus();
        QVERIFY(control->hasFocus());
        QTest::keyClick(control, key, modifiers);
        QTest::qWait(300); // a pressed button springs back after a moment
    }

private slots:
    void initTestCase() {
        auto* layout = new QVBoxLayout(&window_);
        for (QWidget* w : std::initializer_list<QWidget*>{push_, tool_, radio_, check_, edit_}) {
            w->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(w);
        }
        connect(push_, &QPushButton::clicked, this, [this] { ++pushes_; });
        connect(tool_, &QToolButton::clicked, this, [this] { ++toolPushes_; });
        connect(edit_, &QLineEdit::returnPressed, this, [this] { ++returns_; });
        common::InstallButtonKeys();
        common::InstallButtonKeys(); // a second window's install changes nothing
        window_.show();
        QVERIFY(QTest::qWaitForWindowActive(&window_));
    }
    void init() { pushes_ = toolPushes_ = returns_ = 0; }

    void enterAndSpacePressAFocusedButtonOnce() {
        type(push_, Qt::Key_Return);
        QCOMPARE(pushes_, 1);
        type(push_, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pushes_, 2);
        type(push_, Qt::Key_Space);
        QCOMPARE(pushes_, 3);
        type(tool_, Qt::Key_Return);
        QCOMPARE(toolPushes_, 1);
    }

    void enterWithAModifierOrOnADisabledButtonPressesNothing() {
        type(push_, Qt::Key_Return, Qt::ControlModifier);
        type(push_, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(pushes_, 0);
        push_->setFocus();
        push_->setEnabled(false);
        QTest::keyClick(push_, Qt::Key_Return);
        QTest::qWait(300);
        push_->setEnabled(true);
        QCOMPARE(pushes_, 0);
    }

    void otherControlsKeepTheirEnter() {
        type(radio_, Qt::Key_Return);
        QVERIFY(!radio_->isChecked());
        type(check_, Qt::Key_Return);
        QVERIFY(!check_->isChecked());
        type(edit_, Qt::Key_Return);
        QCOMPARE(returns_, 1);
        QCOMPARE(pushes_, 0);
    }
};

QTEST_MAIN(ButtonKeysTest)

#include "ButtonKeysTest.moc"
