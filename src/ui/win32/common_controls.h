#pragma once

namespace qs {

// Registers the window classes of the common controls once per process. The
// program's manifest asks for version 6, which themes the dialogs and which
// the shell's folder browser needs. False when the library is not there.
bool InitCommonControls();

}  // namespace qs
