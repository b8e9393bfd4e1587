#pragma once

#include <stdexcept>
#include <string>

namespace common {

// The package's own error: a fault that ends the current event handler and reaches the user
// through the error box (see common/widgets/ErrorBox.h). The text is UTF-8 and is shown as it is.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace common
