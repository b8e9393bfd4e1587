#pragma once

// The error box and the message box of every program. Handlers run their body through
// runGuarded(): the package's own error (common::AppError) is caught there and shown with an
// OK button, the handler stops at that point and what it did before stays done.
// The message sink is replaceable so that tests can read the texts without a modal box.

#include "common/core/AppError.h"

#include <QString>
#include <functional>
#include <utility>

namespace common {

enum class MessageKind {
    Error,      // the error box of a fault ("'x' is not a valid floating point value", ...)
    Information // a plain message box with an OK button ("Вы должны ввести ответ!")
};

struct Message {
    MessageKind kind;
    QString text;
    bool withBeep;
};

using MessageSink = std::function<void(const Message&)>;

// Replaces where messages go; an empty sink restores the modal message box.
void setMessageSink(MessageSink sink);

// Shows an error box with the text and an OK button.
void showError(const QString& text);

// Sounds the system beep, then shows the text in a message box with an OK button.
void showMessageWithBeep(const QString& text);

// Runs body; an AppError it throws is shown as an error box. Returns whether body completed.
template <class Body>
bool runGuarded(Body&& body) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const AppError& error) {
        showError(error.text());
        return false;
    }
}

} // namespace common
