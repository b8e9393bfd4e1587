#include "common/platform/System.h"

#include <unistd.h>

namespace common {

bool RunsAsRoot() {
    return ::geteuid() == 0;
}

} // namespace common
