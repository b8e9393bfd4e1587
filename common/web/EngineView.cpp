// The browser engine's side of the page control (common/web/EngineView.h), built as the module
// libcoursewebengine.so: the only code that includes Qt WebEngine.

#include "common/web/EngineView.h"

#include "common/web/PageScope.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <memory>
#include <utility>

namespace QtWebEngineCore {
// The engine's own set-up of the OpenGL context its views share, which it runs before the
// application object when its library is loaded with the program; loaded with this module, after
// it, the set-up is run here, before the first view.
Q_DECL_IMPORT void initialize();
} // namespace QtWebEngineCore

namespace common {
namespace {

// The scope of the page now shown, shared with the request interceptor.
class SharedScope {
public:
    void set(PageScope scope) {
        const QMutexLocker lock(&mutex_);
        scope_ = std::move(scope);
    }
    bool allows(const QUrl& url) const {
        const QMutexLocker lock(&mutex_);
        return scope_.allows(url);
    }
    bool allowsFile(const QUrl& url) const {
        const QMutexLocker lock(&mutex_);
        return scope_.allowsFile(url);
    }

private:
    mutable QMutex mutex_;
    PageScope scope_;
};

// Every request of the page and its frames, scripts and workers passes here: what lies outside
// the scope (other files, folders, any network address) is never fetched.
class ScopeInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    ScopeInterceptor(std::shared_ptr<SharedScope> scope, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), scope_(std::move(scope)) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!scope_->allows(info.requestUrl())) {
            info.block(true);
        }
    }

private:
    std::shared_ptr<SharedScope> scope_;
};

QString MessagePage(const QString& text) {
    QString html = QStringLiteral(
        "<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\"><title>%1</title>"
        "</head><body style=\"font-family:sans-serif;margin:2em;color:#303030\">"
        "<p style=\"font-size:1.2em\">%1</p></body></html>");
    return html.arg(text.toHtmlEscaped());
}

class ScopedPage final : public QWebEnginePage {
public:
    ScopedPage(std::shared_ptr<SharedScope> scope, QObject* parent)
        : QWebEnginePage(parent), scope_(std::move(scope)) {
        setUrlRequestInterceptor(new ScopeInterceptor(scope_, this));
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    }

    // The page navigate() asked for, the one address a page that follows no links may show.
    void expect(const QUrl& url) { expected_ = url; }
    void expectMessage() { messageExpected_ = true; }
    void setFollowsLinks(bool follows) { followsLinks_ = follows; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (isMainFrame && messageExpected_ && url.scheme() == u"data") {
            messageExpected_ = false;
            return true;
        }
        if (isMainFrame && !followsLinks_) {
            return type == NavigationTypeTyped &&
                   url.adjusted(QUrl::RemoveFragment) == expected_.adjusted(QUrl::RemoveFragment);
        }
        if (url.scheme() == u"about" && !isMainFrame) {
            return true; // an empty frame
        }
        return scope_->allowsFile(url);
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override {
        return {}; // a page gets no file of the computer, not even one picked by the student
    }

private:
    std::shared_ptr<SharedScope> scope_;
    QUrl expected_;
    bool messageExpected_ = false;
    bool followsLinks_ = true;
};

// The web view of a page control. Tab and Shift+Tab walk the page's links; past its last (or
// before its first) the engine hands the focus back through focusNextPrevChild(), and the focus
// goes on from the page control's place in the window's Tab chain. The view and the engine's
// widget (made when the first page loads, so last in that chain) are no Tab stops of their own:
// the page control is, and passes the focus it gets on to the view.
class FocusPassingView final : public QWebEngineView {
public:
    explicit FocusPassingView(QWidget* control) : QWebEngineView(control), control_(control) {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            QTimer::singleShot(0, this, &FocusPassingView::keepEngineOutOfTabChain);
        }
        return QWebEngineView::event(event);
    }

    bool focusNextPrevChild(bool next) override {
        QWidget* window = control_->window();
        QWidget* w = control_;
        do {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (TakesTabFocus(w, window)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        } while (w != control_);
        return false;
    }

private:
    // A click still puts the focus into the page.
    void keepEngineOutOfTabChain() {
        if (QWidget* engine = focusProxy(); engine != nullptr) {
            engine->setFocusPolicy(Qt::ClickFocus);
        }
    }

    bool TakesTabFocus(QWidget* w, QWidget* window) const {
        return w != control_ && !control_->isAncestorOf(w) && w->window() == window &&
               (w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(window);
    }

    QWidget* control_;
};

// The web view that fills a page control, made with the control's first page.
class EnginePage final : public QObject, public EngineView {
public:
    EnginePage(QWidget* control, std::function<void()> completed)
        : QObject(control), control_(control), completed_(std::move(completed)) {}

    void startLoading(const QString& fullName, const QString& packageFolder) override {
        if (view_ == nullptr) {
            makeView();
        }
        const QString absolute =
            QDir::isAbsolutePath(fullName) ? fullName : QDir::currentPath() + u'/' + fullName;
        const QFileInfo file(absolute);
        scope_->set(PageScope({file.absolutePath(), packageFolder}));
        if (file.isDir() || fullName.isEmpty()) {
            showMessage(QStringLiteral("Страница не задана."));
            return;
        }
        if (!file.isFile()) {
            showMessage(QStringLiteral("Страница не найдена: %1").arg(fullName));
            return;
        }
        const QUrl url = QUrl::fromLocalFile(absolute);
        page_->expect(url);
        page_->load(url);
    }

    void takeFocus(Qt::FocusReason reason) override {
        if (view_ != nullptr) {
            view_->setFocus(reason);
        }
    }

    void setZoom(qreal zoom) override {
        zoom_ = zoom;
        if (view_ != nullptr) {
            view_->setZoomFactor(zoom_);
        }
    }

    void setFollowsLinks(bool follows) override {
        followsLinks_ = follows;
        if (view_ != nullptr) {
            page_->setFollowsLinks(followsLinks_);
            view_->setContextMenuPolicy(followsLinks_ ? Qt::DefaultContextMenu : Qt::NoContextMenu);
        }
    }

    // The view goes with its page: a hidden or disabled view would still hand the page's whole
    // text to any program on the accessibility bus.
    void withdrawPage() override {
        if (view_ == nullptr) {
            return;
        }
        scrollBack_ = page_->scrollPosition();
        delete view_;
        view_ = nullptr;
        page_ = nullptr;
    }

    void bringBackPage(const QString& fullName, const QString& packageFolder) override {
        if (view_ == nullptr) {
            makeView();
        }
        scrollPending_ = true;
        startLoading(fullName, packageFolder);
    }

private:
    void makeView() {
        if (QOpenGLContext::globalShareContext() == nullptr) {
            QtWebEngineCore::initialize();
        }
        view_ = new FocusPassingView(control_);
        page_ = new ScopedPage(scope_, view_);
        view_->setPage(page_);
        control_->layout()->addWidget(view_);
        connect(page_, &QWebEnginePage::loadingChanged, this,
                [this](const QWebEngineLoadingInfo& info) { loadingChanged(info); });
        setFollowsLinks(followsLinks_);
    }

    void showMessage(const QString& text) {
        page_->expectMessage();
        page_->setHtml(MessagePage(text), QUrl());
    }

    void loadingChanged(const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            return;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // A refused navigation ends as aborted and leaves the page as it was; any other
            // failure (a page that cannot be read) shows the message in its place.
            if (info.errorCode() != kAborted && info.url().scheme() != u"data") {
                scrollPending_ = false;
                showMessage(QStringLiteral("Страницу не удалось открыть: %1")
                                .arg(info.url().isLocalFile() ? info.url().toLocalFile()
                                                              : info.url().toDisplayString()));
                return;
            }
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            view_->setZoomFactor(zoom_); // the engine may reset it for a new page
            if (std::exchange(scrollPending_, false) && !scrollBack_.isNull()) {
                scrollBack();
                return;
            }
            break;
        }
        scrollPending_ = false;
        completed_();
    }

    // The page is back where the student left it before it counts as loaded. The engine reports
    // the new position a moment after the script has run; a page too short for it now completes
    // after a while all the same.
    void scrollBack() {
        auto* page = page_;
        const QPointF target = scrollBack_;
        // Whichever of the position and the timer comes first completes this round once; a round
        // counter, not a shared flag (Qt WebEngine exports its own copy of a shared bool's control
        // block without its type, which the sanitizer's type check takes for a broken object).
        const int round = ++scrollRound_;
        const auto complete = [this, page, round] {
            if (round == scrollRound_ && page == page_) {
                ++scrollRound_;
                completed_();
            }
        };
        connect(page, &QWebEnginePage::scrollPositionChanged, this,
                [page, target, complete](const QPointF& position) {
                    if (position == target) {
                        complete();
                    }
                });
        QTimer::singleShot(kScrollWaitMs, page, complete);
        page->runJavaScript(
            QStringLiteral("window.scrollTo(%1, %2)").arg(target.x()).arg(target.y()));
    }

    static constexpr int kAborted = -3; // the engine's net::ERR_ABORTED
    static constexpr int kScrollWaitMs = 3000;

    QWidget* control_;
    std::function<void()> completed_;
    int scrollRound_ = 0; // the scroll back under way; see scrollBack()
    qreal zoom_ = 1;
    bool followsLinks_ = true;
    std::shared_ptr<SharedScope> scope_ = std::make_shared<SharedScope>();
    QWebEngineView* view_ = nullptr;
    ScopedPage* page_ = nullptr;
    QPointF scrollBack_;
    bool scrollPending_ = false;
};

} // namespace
} // namespace common

extern "C" Q_DECL_EXPORT common::EngineView*
course_make_engine_view(QWidget* control, std::function<void()> completed) {
    return new common::EnginePage(control, std::move(completed));
}
