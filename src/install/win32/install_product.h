#pragma once

#include <cstdint>

#include "install/win32/file_placement.h"

namespace qs {

// What a person watching the installation is shown: the bytes that the script
// will place, then each of its files as the placer tells them. The total is
// counted beside the installation, on a thread of its own, so that the count
// (a reading of every folder of the package) costs the installation nothing:
// it may come after the first files, once, from that thread.
class InstallProgress : public PlacementProgress {
  public:
    virtual void WillPlace(uint64_t totalBytes) = 0;

  protected:
    ~InstallProgress() = default;
};

// Performs one installation as the setup context describes it: the upgrade
// clean-up, the install script, the uninstall log, shortcuts and registration.
// Nothing stops at a failure: every step runs, and what could not be done is
// noted in the context's failures. An installation that the uninstaller could
// not remove (no uninstaller or no whole log in its folder) gets no entry in
// Add/Remove Programs. Returns the number of failures: 0 when everything is in
// place (or waits for the restart).
int InstallProduct();

// The same, telling `progress` of the script's files on the calling thread,
// and of their total from a thread of its own that ends before this returns.
int InstallProduct(InstallProgress& progress);

}  // namespace qs
