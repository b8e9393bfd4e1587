#include "common/widgets/ButtonKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>

namespace common {
namespace {

class ButtonKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            key->modifiers() & ~Qt::KeypadModifier) {
            return false;
        }
        // Push and tool buttons only: Enter on a radio or check box keeps its own meaning.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button == nullptr || qobject_cast<QRadioButton*>(button) != nullptr ||
            qobject_cast<QCheckBox*>(button) != nullptr || !button->hasFocus()) {
            return false;
        }
        if (!key->isAutoRepeat() && button->isEnabled()) {
            button->animateClick();
        }
        return true;
    }
};

} // namespace

void InstallButtonKeys() {
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("common::ButtonKeys");
    if (app == nullptr || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    auto* filter = new ButtonKeys(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

} // namespace common
