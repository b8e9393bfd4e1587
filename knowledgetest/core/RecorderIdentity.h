#pragma once

// Who started the recorder: the computer account (the real user's login name) and the computer's
// name, taken when the recorder starts, before anything else, and kept with every attempt.

#include <QString>

namespace knowledgetest {

struct RecorderIdentity {
    QString account;
    QString computer;
};

// The identity of the process as it runs now.
RecorderIdentity CaptureRecorderIdentity();

} // namespace knowledgetest
