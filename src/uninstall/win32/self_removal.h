#pragma once

namespace qs {

// Starts a copy of this program from the temporary folder with "-delself" and
// this program's path, then ends this process. Returns only when the copy could
// not be started.
void StartRemovalCopy();

}  // namespace qs
