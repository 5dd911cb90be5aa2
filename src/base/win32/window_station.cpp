#include "base/win32/window_station.h"

#include <windows.h>

#include "base/win32/effects.h"

namespace qs {

bool WindowStationVisible() {
    if (const auto& standIn = CurrentEffects().windowStationVisible) return standIn();
    USEROBJECTFLAGS flags = {};
    HWINSTA station = GetProcessWindowStation();
    // A station that cannot be asked is taken as visible: a person may be
    // there, and only the silent switches spare them the questions.
    if (station == nullptr ||
        !GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr))
        return true;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace qs
