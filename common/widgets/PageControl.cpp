#include "common/widgets/PageControl.h"

#include <QDir>
#include <QUrl>
#include <cstdlib>
#include <unistd.h>

namespace common {

PageControl::PageControl(const QString& objectName, QWidget* parent) : QWebEngineView(parent) {
    setObjectName(objectName);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) { emit navigateComplete(); });
}

void PageControl::navigate(const QString& fullName) {
    lastNavigation_ = fullName;
    const QString absolute =
        QDir::isAbsolutePath(fullName) ? fullName : QDir::currentPath() + u'/' + fullName;
    QUrl url = QUrl::fromLocalFile(absolute);
    load(url);
}

void PrepareWebEngine() {
    if (::geteuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    }
}

} // namespace common
