#pragma once

// The platform layer's small questions about the running process.

#include <QString>

namespace common {

// Whether the process runs with the super-user's rights (effective user 0).
bool RunsAsRoot();

} // namespace common
