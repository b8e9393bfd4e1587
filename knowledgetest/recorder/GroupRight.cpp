#include "knowledgetest/recorder/GroupRight.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace knowledgetest {
namespace {

// A right that cannot be set as meant leaves no safe way on: the recorder stops at once.
void SetEffectiveGroup(gid_t group) {
    if (::setresgid(static_cast<gid_t>(-1), group, static_cast<gid_t>(-1)) != 0 ||
        ::getegid() != group) {
        std::fputs("testrecorder: cannot set the effective group\n", stderr);
        std::_Exit(3);
    }
}

} // namespace

GroupRight::GroupRight() : real_(::getgid()), granted_(::getegid()) {
    if (granted()) {
        SetEffectiveGroup(real_);
    }
}

void GroupRight::Raise() {
    if (granted()) {
        SetEffectiveGroup(granted_);
    }
}

void GroupRight::Lower() {
    if (granted()) {
        SetEffectiveGroup(real_);
    }
}

} // namespace knowledgetest
