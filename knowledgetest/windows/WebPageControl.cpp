#include "common/widgets/PageControl.h"
#include "knowledgetest/windows/PageControl.h"

#include <QVBoxLayout>

namespace knowledgetest {
namespace {

// The package's page control, inside the test's own page-control frame.
class WebPageControl final : public PageControl {
public:
    explicit WebPageControl(QWidget* parent) : PageControl(parent) {
        view_ = new common::PageControl(QString(), this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        connect(view_, &common::PageControl::navigateComplete, this,
                &PageControl::navigateComplete);
    }

    void navigate(const QString& fullName) override { view_->navigate(fullName); }

private:
    common::PageControl* view_ = nullptr;
};

} // namespace

PageControl* CreateWebPageControl(QWidget* parent) {
    return new WebPageControl(parent);
}

} // namespace knowledgetest
