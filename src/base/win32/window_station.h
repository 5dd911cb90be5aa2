#pragma once

namespace qs {

// Whether a person can see this process's windows: its window station is the
// visible, interactive one. A service or a deployment agent running as SYSTEM
// starts programs on a window station that nobody sees, where a message box
// waits forever. Tests replace the answer through EffectsForTesting.
bool WindowStationVisible();

}  // namespace qs
