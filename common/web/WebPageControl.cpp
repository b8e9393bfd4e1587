// The page control of the programs (common/web/PageControl.h) on the browser engine's module
// (common/web/EngineView.h), which it loads with its first page.

#include "common/core/ConfigFile.h"
#include "common/platform/System.h"
#include "common/web/EngineView.h"
#include "common/web/PageControl.h"
#include "common/widgets/Screenshot.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLibrary>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace common {

PageControl::PageControl(QWidget* parent) : QWidget(parent), packageFolder_(OwnFolder()) {}

void PageControl::navigate(const QString& fullName) {
    lastNavigation_ = fullName;
    navigated_ = true;
    if (!withdrawn_) {
        startLoading(fullName);
    }
}

void PageControl::setWithdrawn(bool withdrawn) {
    if (withdrawn == withdrawn_) {
        return;
    }
    withdrawn_ = withdrawn;
    if (withdrawn) {
        withdrawPage();
    } else if (navigated_) {
        bringBackPage(lastNavigation_);
    }
}

void PageControl::setZoom(qreal zoom) {
    zoom_ = zoom;
    zoomChanged();
}

void PageControl::setFollowsLinks(bool follows) {
    followsLinks_ = follows;
    followsLinksChanged();
}

namespace {

// The engine module: beside the program, as the package installs it, or else where the build
// made it (the programs and tests run from the build tree, or copied into a folder of their own).
// Loaded once and never unloaded; nothing when it cannot be loaded.
MakeEngineView EngineModule() {
    static const MakeEngineView make = [] {
        QString file = OwnFolder() + QString::fromLatin1(kEngineModuleName);
        if (!QFileInfo::exists(file)) {
            file = QStringLiteral(COURSE_WEB_ENGINE_BUILD_FILE);
        }
        QLibrary module(file);
        const auto found = reinterpret_cast<MakeEngineView>(module.resolve(kMakeEngineViewSymbol));
        if (found == nullptr) {
            qCritical("%s", qPrintable(module.errorString()));
        }
        return found;
    }();
    return make;
}

// The page control on a web view that fills it. The view, and with it the browser engine and its
// helper processes, comes with the first page: a test whose questions have no page never loads
// the engine.
class WebPageControl final : public PageControl {
public:
    explicit WebPageControl(QWidget* parent) : PageControl(parent) {
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void startLoading(const QString& fullName) override {
        if (EngineView* view = engine()) {
            view->startLoading(fullName, packageFolder());
        } else {
            emit navigateComplete(); // no engine, no page: the program goes on without it
        }
    }

    void focusInEvent(QFocusEvent* event) override {
        PageControl::focusInEvent(event);
        if (engine_ != nullptr) {
            engine_->takeFocus(event->reason());
        }
    }

    void zoomChanged() override {
        if (engine_ != nullptr) {
            engine_->setZoom(zoom());
        }
    }

    void followsLinksChanged() override {
        if (engine_ != nullptr) {
            engine_->setFollowsLinks(followsLinks());
        }
    }

    void withdrawPage() override {
        if (engine_ != nullptr) {
            engine_->withdrawPage();
        }
    }

    void bringBackPage(const QString& fullName) override {
        if (EngineView* view = engine()) {
            view->bringBackPage(fullName, packageFolder());
        } else {
            emit navigateComplete();
        }
    }

private:
    EngineView* engine() {
        if (engine_ == nullptr) {
            if (const MakeEngineView make = EngineModule()) {
                engine_ = make(this, [this] { emit navigateComplete(); });
                engine_->setZoom(zoom());
                engine_->setFollowsLinks(followsLinks());
            }
        }
        return engine_;
    }

    EngineView* engine_ = nullptr; // a child of this control
};

} // namespace

PageControl* CreateWebPageControl(QWidget* parent) {
    return new WebPageControl(parent);
}

void PrepareWebEngine() {
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY")) {
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    }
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
