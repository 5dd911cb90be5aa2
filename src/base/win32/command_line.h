// The process's own command line, as the start-up switches read it.
#pragma once

#include "base/core/startup_args.h"

namespace qs {

// The arguments of this process's command line, split as the C runtime splits
// them, in the process's code page. An argument that code page cannot spell
// (a folder named in another script, on a Windows without the UTF-8 code page)
// comes as the short form of the path it names when there is one; else as the
// C runtime gives it, with question marks, which no folder or file name holds.
Arguments ProcessArguments();

// The same arguments in UTF-8, which holds every one (for a command line that
// is passed on whole); none when they cannot be read.
Arguments Utf8Arguments();

}  // namespace qs
