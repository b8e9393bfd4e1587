#include "common/platform/System.h"
#include "common/web/PageControl.h"
#include "common/widgets/Screenshot.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <memory>

namespace common {

void PageControl::navigate(const QString& fullName) {
    lastNavigation_ = fullName;
    startLoading(fullName);
}

namespace {

// The page control on a web view that fills it.
class WebPageControl final : public PageControl {
public:
    explicit WebPageControl(QWidget* parent) : PageControl(parent) {
        view_ = new QWebEngineView(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        connect(view_, &QWebEngineView::loadFinished, this,
                [this](bool) { emit navigateComplete(); });
    }

protected:
    void startLoading(const QString& fullName) override {
        const QString absolute =
            QDir::isAbsolutePath(fullName) ? fullName : QDir::currentPath() + u'/' + fullName;
        view_->load(QUrl::fromLocalFile(absolute));
    }

private:
    QWebEngineView* view_ = nullptr;
};

} // namespace

PageControl* CreateWebPageControl(QWidget* parent) {
    return new WebPageControl(parent);
}

void PrepareWebEngine() {
    if (RunsAsRoot()) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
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

} // namespace common
