#pragma once

// The page control as the test uses it: navigate to a local file by its full name, and report when
// the navigation has completed. The window creates its two page controls through a factory, so
// its tests can give it a control that completes without a browser engine.

#include <QString>
#include <QWidget>
#include <functional>

namespace knowledgetest {

class PageControl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Starts loading the page; returns at once.
    virtual void navigate(const QString& fullName) = 0;

signals:
    void navigateComplete();
};

using PageControlFactory = std::function<PageControl*(QWidget* parent)>;

// The real control, on the embedded browser engine.
PageControl* CreateWebPageControl(QWidget* parent);

} // namespace knowledgetest
