// Qt's own texts come out in Russian once the translations are installed, in any locale: the
// standard buttons, an edit field's context menu, a web page's actions and the web engine's own
// error page.

#include "common/core/QtTranslations.h"

#include "common/testing/TestLocale.h"
#include "common/web/PageControl.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool HasCyrillic(const QString& text) {
    static const QRegularExpression cyrillic(u"\\p{Cyrillic}"_s);
    return text.contains(cyrillic);
}

} // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(common::InstallQtTranslations(*QApplication::instance()), 2); }

    void standardButtonsAreRussian() {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), u"Отмена"_s);
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), u"&Да"_s);
        QCOMPARE(box.button(QDialogButtonBox::No)->text(), u"&Нет"_s);
    }

    void anEditFieldsContextMenuIsRussian() {
        QLineEdit edit(u"текст"_s);
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        int actions = 0;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            QVERIFY2(HasCyrillic(action->text()), qPrintable(action->text()));
            ++actions;
        }
        QVERIFY(actions >= 5); // undo, redo, cut, copy, paste, delete, select all
    }

    void aWebPagesActionsAreRussian() {
        QWebEnginePage page;
        for (const auto action : {QWebEnginePage::Back, QWebEnginePage::Copy,
                                  QWebEnginePage::SelectAll, QWebEnginePage::Reload}) {
            const QString text = page.action(action)->text();
            QVERIFY2(HasCyrillic(text), qPrintable(text));
        }
    }

    void theWebEnginesErrorPageIsRussian() {
        // A port that refuses connections: listen, note the port, close.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        server.close();
        QWebEnginePage page;
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(u"http://127.0.0.1:%1/"_s.arg(port)));
        QVERIFY(loaded.wait(20000));
        QString text;
        QTRY_VERIFY_WITH_TIMEOUT(
            (page.toPlainText([&text](const QString& t) { text = t; }), HasCyrillic(text)), 20000);
    }
};

int main(int argc, char** argv) {
    common::PrepareWebEngine();
    QApplication app(argc, argv);
    QtTranslationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "QtTranslationsTest.moc"
