#include "lessons/engine/windows/SolutionWindow.h"

#include "lessons/engine/windows/Pictures.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPixmap>
#include <QStringList>
#include <algorithm>

namespace lessons {
namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class AccessibleWorkedSolution final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleWorkedSolution(QWidget* picture)
        : QAccessibleWidget(picture, QAccessible::Graphic) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // A read-only text without a selection; the caret only marks where reading goes on.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return cursor_; }
    void setCursorPosition(int position) override {
        cursor_ = std::clamp(position, 0, characterCount());
    }
    QString text(int startOffset, int endOffset) const override {
        return solution().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(solution().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    QString solution() const { return widget()->accessibleDescription(); }
    int cursor_ = 0;
};

QAccessibleInterface* WorkedSolutionFactory(const QString& className, QObject* object) {
    if (auto* picture = qobject_cast<WorkedSolutionPicture*>(object);
        picture != nullptr &&
        className == QLatin1String(WorkedSolutionPicture::staticMetaObject.className())) {
        return new AccessibleWorkedSolution(picture);
    }
    return nullptr;
}

} // namespace

SolutionLayout MakeSolutionLayout(int form, const pictures::SolutionWindowSpec& window) {
    SolutionLayout layout;
    layout.formName = QStringLiteral("Form%1").arg(form);
    layout.caption = Q(window.caption);
    layout.size = QSize(696, window.height);
    layout.picture = QStringLiteral("images/") + Q(window.picture->file);
    layout.labelPixelSize = window.labelPixelSize;
    const pictures::SolutionReading reading = pictures::ReadSolution(*window.picture);
    for (const pictures::LabelBlank& blank : reading.labels) {
        layout.labels.push_back(
            {Q(blank.label), QRect(blank.x, blank.y, blank.width, blank.height)});
    }
    for (const pictures::ReadingPiece& piece : reading.reading) {
        layout.reading.push_back({Q(piece.text), Q(piece.label), piece.newLine});
    }
    return layout;
}

SolutionWindow::SolutionWindow(QWidget* mainWindow, const SolutionLayout& layout)
    : SecondaryWindow(mainWindow, layout.formName, layout.caption, layout.size), layout_(layout) {
    // The description waits for the check or the first show: a hidden window reaches no screen
    // reader, and reading every solution at the lesson's start was a part of its start.
}

void SolutionWindow::buildControls() {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&WorkedSolutionFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setupControls(*this, layout_);
}

QString SolutionWindow::description() const {
    ensureControls();
    QStringList lines;
    QString line;
    for (const ReadingPiece& piece : layout_.reading) {
        if (piece.newLine && !line.isEmpty()) {
            lines << line;
            line.clear();
        }
        QString text;
        if (piece.label.isEmpty()) {
            text = QString::fromStdString(pictures::PlainReading(piece.text.toStdString()));
        } else if (const auto* label = findChild<QLabel*>(piece.label)) {
            text = label->text();
        }
        if (!text.isEmpty()) {
            if (!line.isEmpty()) {
                line += u' ';
            }
            line += text;
        }
    }
    if (!line.isEmpty()) {
        lines << line;
    }
    return lines.join(u'\n');
}

void SolutionWindow::updateDescription() {
    ensureControls();
    const QString text = description();
    setAccessibleDescription(text);
    image_->setAccessibleDescription(text);
    described_ = true;
}

void SolutionWindow::showEvent(QShowEvent* event) {
    if (!described_) {
        updateDescription();
    }
    SecondaryWindow::showEvent(event);
}

void SolutionWindow::openSolution() {
    ensureControls();
    showNonModal();
    image_->setFocus(Qt::ActiveWindowFocusReason);
    updateDescription();
    loadPicture(image_, layout_.picture);
    if (scale_ < 1.0) {
        const QPixmap natural = image_->pixmap();
        image_->setPixmap(natural.scaled((QSizeF(natural.size()) * scale_).toSize(),
                                         Qt::KeepAspectRatio, Qt::SmoothTransformation));
        image_->adjustSize();
    }
    image_->lower(); // the labels stay above the picture
}

} // namespace lessons
