#pragma once

// Enter presses the focused button, as Space does, in every window of the program: Qt alone
// lets Enter press only a dialog's default button. Each program's main window installs it once
// for the whole application; installing it again changes nothing.

namespace common {

void InstallButtonKeys();

} // namespace common
