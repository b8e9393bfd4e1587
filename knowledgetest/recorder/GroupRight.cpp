#include "knowledgetest/recorder/GroupRight.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace knowledgetest {
namespace {

// The real and effective group become group, the saved one other, so that the right can be taken
// back. Both real and effective: the file code also asks access(), which looks at the real group.
// A right that cannot be set as meant leaves no safe way on: the recorder stops at once.
void SetGroup(gid_t group, gid_t other) {
    if (::setresgid(group, group, other) != 0 || ::getegid() != group || ::getgid() != group) {
        std::fputs("testrecorder: не удается сменить действующую группу\n", stderr);
        std::_Exit(3);
    }
}

} // namespace

GroupRight::GroupRight() : real_(::getgid()), granted_(::getegid()) {
    if (granted()) {
        SetGroup(real_, granted_);
    }
}

void GroupRight::Raise() {
    if (granted()) {
        SetGroup(granted_, real_);
    }
}

void GroupRight::Lower() {
    if (granted()) {
        SetGroup(real_, granted_);
    }
}

} // namespace knowledgetest
