// qspack winget: the manifests that publish a single file in winget's
// repository.
#pragma once

#include "pack/tool/command_line.h"

namespace qs {

// qspack winget FILE.exe --url URL --out DIR --license TEXT --description TEXT
//                        [--id ID]
// Reads the product's version from the single file's package and its digest
// from the file, checks what the publisher tells against the schema's rules,
// and writes the three manifests into DIR (made when missing). Exit status 0
// when they are written, 1 when the single file is damaged or its product has
// no version, 2 on wrong usage, a rule broken or a file that cannot be read or
// written.
int RunWinget(const Invocation& invocation);

// The command's entry in the tool's command table.
Command WingetCommand();

}  // namespace qs
