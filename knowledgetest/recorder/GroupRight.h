#pragma once

// GroupRight: the recorder's group right (the program file is setgid to optical-course in a
// protected install) as the file right its requests hold while they work on the test's files.
// The process's group is the user's own except then, so nothing else the recorder does (reading
// the window's messages above all) runs with it.

#include "common/platform/System.h"
#include "knowledgetest/core/RecorderProtocol.h"

namespace knowledgetest {

class GroupRight final : public FileRight {
public:
    // Whether the program runs with a group right other than the user's.
    bool granted() const { return right_.granted(); }

    void Raise() override { right_.Raise(); }
    void Lower() override { right_.Lower(); }

private:
    common::GroupRight right_; // taken and lowered at once
};

} // namespace knowledgetest
