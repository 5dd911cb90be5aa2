// The two files without which an installation cannot be used or taken away:
// the product's executable, which every shortcut and App Paths start, and the
// uninstaller, which the Add/Remove Programs entry and the "Uninstall" shortcut
// start. A script that installs either on no line makes an installation that
// setup would report as done while users can neither run nor remove it, so
// setup refuses such a package before it changes anything, as it refuses a
// damaged one, and the publisher's tool says so beforehand with the same rule.
#pragma once

#include <string_view>

#include "base/core/lead_bytes.h"

namespace qs {

struct ScriptEssentials {
    bool product = false;      // a line installs Qshot6.exe in the installation folder
    bool uninstaller = false;  // a line installs QshUnInst.exe there

    bool Whole() const { return product && uninstaller; }
};

// Reads a script's lines, as the line reader delivers them, for the lines that
// install the two files on the Windows they run on ("File Copy x64: " lines only
// when `wow64` is set). A line installs a file when it copies it into the top
// of the installation folder: by its target name after ">", or, without one,
// by a name or pattern of the package's top folder that a file search matches
// with the file's name. Whether the package holds the source is not asked
// here: a line whose source is missing fails as any other copy does.
class EssentialsScan {
  public:
    EssentialsScan(bool wow64, const LeadBytes& leadBytes);

    void Take(std::string_view line);
    const ScriptEssentials& Found() const { return found_; }

  private:
    bool Installs(std::string_view line, std::string_view file) const;

    bool wow64_;
    const LeadBytes& leadBytes_;
    ScriptEssentials found_;
};

}  // namespace qs
