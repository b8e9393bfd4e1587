#include "common/widgets/Screenshot.h"

#include "common/widgets/PageControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace common {

void Pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitForPages(const QList<PageControl*>& pages, int timeoutMs) {
    auto remaining = std::make_shared<int>(static_cast<int>(pages.size()));
    QEventLoop loop;
    QList<QMetaObject::Connection> connections;
    for (PageControl* page : pages) {
        connections.append(
            QObject::connect(page, &PageControl::navigateComplete, &loop, [remaining, &loop] {
                if (--*remaining <= 0) {
                    loop.quit();
                }
            }));
    }
    if (*remaining > 0) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    for (const auto& connection : connections) {
        QObject::disconnect(connection);
    }
    Pause(600); // the engine paints a moment after it reports the load
    return *remaining <= 0;
}

bool SaveWindow(QWidget& window, const QString& folder, const QString& fileName) {
    const QString path = QDir(folder).filePath(fileName);
    const bool saved = window.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

} // namespace common
