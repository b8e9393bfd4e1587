#include "common/widgets/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

namespace common {
namespace {

MessageSink& currentSink() {
    static MessageSink sink;
    return sink;
}

void showModal(const Message& message) {
    if (message.withBeep) {
        QApplication::beep();
    }
    QMessageBox box(message.kind == MessageKind::Error ? QMessageBox::Critical
                                                       : QMessageBox::NoIcon,
                    QApplication::applicationDisplayName(), message.text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void deliver(const Message& message) {
    if (const auto& sink = currentSink()) {
        sink(message);
    } else {
        showModal(message);
    }
}

} // namespace

void setMessageSink(MessageSink sink) {
    currentSink() = std::move(sink);
}

void showError(const QString& text) {
    deliver({MessageKind::Error, text, false});
}

void showMessageWithBeep(const QString& text) {
    deliver({MessageKind::Information, text, true});
}

} // namespace common
