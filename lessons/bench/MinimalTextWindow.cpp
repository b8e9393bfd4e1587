// The second anchor of the lesson start benchmark: a minimal window that shows text as a lesson
// does (a label, an edit box and a button, so that the fonts are loaded), with nothing else.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Окно"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Расчет затухания в оптических кабелях")));
    layout->addWidget(new QLineEdit(QStringLiteral("0,25")));
    layout->addWidget(new QPushButton(QStringLiteral("Начать")));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
