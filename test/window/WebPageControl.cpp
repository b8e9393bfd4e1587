/*
 * Shows local pages in a Qt WebEngine view that fills the control, and hands it out as a plain
 * PageControl, so callers need not know the engine.
 */
#include "test/window/PageControl.h"

#include <QFileInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace knowledgetest {
namespace {

class WebPageControl final : public PageControl {
public:
    explicit WebPageControl(QWidget* parent)
        : PageControl(parent), view_(new QWebEngineView(this)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        // loadFinished also fires when a load fails, so this call alone does not mean the page is
        // shown.
        connect(view_, &QWebEngineView::loadFinished, this, &PageControl::navigateComplete);
    }

    void navigate(const QString& fullName) override {
        // A relative name is resolved against the current working directory, because the file URL
        // needs an absolute path.
        view_->setUrl(QUrl::fromLocalFile(QFileInfo(fullName).absoluteFilePath()));
    }

private:
    QWebEngineView* view_;
};

} // namespace

PageControl* CreateWebPageControl(QWidget* parent) {
    return new WebPageControl(parent);
}

} // namespace knowledgetest
