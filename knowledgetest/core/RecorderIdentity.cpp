/*
 * Pairs the invoking account with the computer's name, both asked for at the call.
 */
#include "knowledgetest/core/RecorderIdentity.h"

#include "common/platform/System.h"

namespace knowledgetest {

RecorderIdentity CaptureRecorderIdentity() {
    return {common::InvokingAccount(), common::ComputerName()};
}

} // namespace knowledgetest
