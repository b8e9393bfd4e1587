#pragma once

// RecorderIdentity: who started a test, as the recorder learnt it at its start, before it took its
// own account (a set-user-ID recorder no longer runs as the student): the computer account and the
// computer's name. Every attempt is kept with it, and a registration file that names another
// account is refused.

#include <QString>

namespace knowledgetest {

struct RecorderIdentity {
    QString account;  // the login name of the account that started the test (its number if none)
    QString computer; // the computer's name
};

// The identity of this process's caller, taken now: the recorder takes it first thing; right as
// it stands for a recorder that runs with its caller's rights (in the window's process, or in a
// folder installed by an ordinary user).
RecorderIdentity CaptureRecorderIdentity();

} // namespace knowledgetest
