// The staging folder: setup's own folder inside the installation folder, where
// the new file for an existing one is copied whole before it is renamed over
// that file. The copy needs a name that is not there yet, and the file system
// looks a new name up in the folder that is to hold it (under Wine by reading
// the whole folder); in a folder of its own that look-up is the same for a
// product of twenty files and one of twenty thousand. The rename over an
// existing name needs no such look-up.
//
// The installation folder may be open to others (one outside Program Files),
// and setup works there with administrator rights: the folder is made so that
// nobody else can put anything into it (setup's own rights, see
// base/win32/folder_security.h), while the files made in it get the rights of
// a file made in the installation folder. Setup holds it open for as long as
// it uses it, so that nobody can rename it or put something else in its place
// (on Windows), and looks at its name before each use (where someone can all
// the same, as under Wine from the Linux side). One that a setup which ended in
// the middle left is taken over, or removed by the uninstaller, only when its
// owner and rights show it is setup's; then only setup's own file is deleted
// from it, never what else lies there. A folder of that name that is not
// setup's is left as it is, and not used.
#pragma once

#include <string>

#include "base/win32/handles.h"

namespace qs {

class StagingFolder {
  public:
    explicit StagingFolder(const std::string& installFolder);
    // Closes the folder, which stays where it is (see Remove).
    ~StagingFolder() = default;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Where the copy is made in it.
    const std::string& CopyPath() const { return copy_; }
    // The folder held open, to make the copy in by its handle.
    HANDLE Handle() const { return folder_.Get(); }

    // Makes the folder, or takes over setup's own that is there, emptied of
    // setup's file, and holds it open. False when it cannot be used: it cannot
    // be made, or something that is not setup's folder has its name.
    [[nodiscard]] bool Make();
    // Whether the folder made is still there as it was made, no link in its
    // place: a look at its name, which asks no other process.
    bool Intact() const;
    // Removes the folder made or taken over, with setup's file in it, when it
    // holds nothing else; closes it in any case.
    void Remove();

  private:
    std::string path_;
    std::string copy_;
    UniqueFile folder_;
};

// The uninstaller: removes the staging folder that a setup which ended in the
// middle left in the installation folder, when it is setup's (as above).
void RemoveLeftoverStagingFolder(const std::string& installFolder);

}  // namespace qs
