#pragma once

#include <QString>
#include <stdexcept>
#include <string>

namespace common {

// The package's own error: a fault that ends the current event handler and reaches the user
// through the error box (see common/widgets/ErrorBox.h). The text is shown as it is; what() gives
// it in UTF-8 for code and tests that print it. The kind tells a caller what may help:
class AppError : public std::runtime_error {
public:
    enum class Kind {
        // The input is wrong: a field that does not parse, a file's content, a setting, a
        // request the rules refuse. The same input fails again.
        User,
        // The system refused: a file that cannot be opened or written, a database that is not
        // what it should be, a recorder that is gone. Nothing helps until someone mends it.
        System,
        // A passing state: a busy table, a lost link to the server, a recorder that asks for the
        // request again. The same call may succeed when it is made once more.
        Retryable
    };

    AppError(Kind kind, const QString& text)
        : std::runtime_error(text.toStdString()), text_(text), kind_(kind) {}
    // A UTF-8 text, for code that builds its texts without Qt.
    AppError(Kind kind, const std::string& text)
        : std::runtime_error(text), text_(QString::fromStdString(text)), kind_(kind) {}
    AppError(Kind kind, const char* text) : AppError(kind, std::string(text)) {}

    const QString& text() const noexcept { return text_; }
    Kind kind() const noexcept { return kind_; }

private:
    QString text_;
    Kind kind_;
};

} // namespace common
