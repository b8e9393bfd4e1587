// The second anchor of the lesson start benchmark: a minimal window that shows what a lesson window
// shows, with nothing else: its title in the lessons' title font (a second font, as a lesson
// loads), a label, an edit box, a drop-down list of the ten variants, a read-only text of two lines
// and a button.

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(u"Окно"_s);
    auto* layout = new QVBoxLayout(&window);
    auto* title = new QLabel(u"Расчет затухания в оптических кабелях"_s);
    QFont titleFont(u"Times New Roman"_s);
    titleFont.setPixelSize(27);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addWidget(new QLabel(u"Вариант"_s));
    layout->addWidget(new QLineEdit(u"0,25"_s));
    auto* variants = new QComboBox;
    variants->addItems(
        {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"0"_s});
    layout->addWidget(variants);
    auto* text = new QPlainTextEdit;
    text->setReadOnly(true);
    text->setPlainText(u"Задача №1\nОпределить потери в оптическом волокне."_s);
    layout->addWidget(text);
    layout->addWidget(new QPushButton(u"Начать"_s));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
