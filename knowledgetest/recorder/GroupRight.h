#pragma once

// GroupRight: the recorder's group right (the program file is setgid to optical-course in a
// protected install). The process's group is the user's own except while a request works on the
// test's files; the right stays only as the saved group, so nothing else the recorder does (reading
// the window's messages above all) runs with it.

#include "knowledgetest/core/RecorderProtocol.h"

#include <sys/types.h>

namespace knowledgetest {

class GroupRight final : public FileRight {
public:
    // Takes the right given by the program file and lowers it at once.
    GroupRight();

    // Whether the program runs with a group right other than the user's.
    bool granted() const { return granted_ != real_; }

    void Raise() override;
    void Lower() override;

private:
    gid_t real_;
    gid_t granted_;
};

} // namespace knowledgetest
