// The installation lock, made of two mutexes where Windows offers private
// namespaces: one in a namespace that only SYSTEM and the Administrators can
// open (a standard user can neither hold it nor put anything under its name),
// and the global one, `Global\Brackenfold.Quillshot6.Installation`, which
// earlier setups of the product know and which every session shares. Where
// the private one cannot be had (this Wine, Windows before Vista) the global
// one is the lock alone. What a run makes of what it finds under the global
// name is decided here, so that the cases this Wine never shows (a private
// namespace, a mutex that a standard user made) are tested all the same.
#pragma once

namespace qs {

// What this process finds under the global name.
enum class GlobalLockName {
    kSetups,    // a mutex it made now, or one that SYSTEM or the Administrators own
    kOthers,    // a mutex that someone else owns: no setup made it (an administrator's
                // objects belong to the Administrators, a service's to SYSTEM)
    kUnusable,  // nothing it can wait on: an object of another kind has the name
                // (an event made to keep the lock from being made), or a mutex it
                // may not open
};

enum class GlobalLockUse {
    kWait,      // the lock, or a part of it: held by another, this run waits for it
    kPassOver,  // not a setup's: the private lock held excludes every setup that knows
                // it, and an earlier setup cannot lock under that name either
    kBusy,      // the lock alone, and it cannot be taken: as when another holds it
};

// What the run does with the global name, holding the private lock or not
// (none to be had).
GlobalLockUse UseOfGlobalLock(bool privateLockHeld, GlobalLockName name);

}  // namespace qs
