/*
 * Holds one shared set of effects; EffectsForTesting overwrites it, and its destructor resets it
 * to empty, not to an earlier set.
 */
#include "base/win32/effects.h"

namespace qs {
namespace {

Effects& Installed() {
    static Effects effects;
    return effects;
}

}  // namespace

const Effects& CurrentEffects() {
    return Installed();
}

EffectsForTesting::EffectsForTesting(Effects effects) {
    Installed() = std::move(effects);
}

EffectsForTesting::~EffectsForTesting() {
    Installed() = Effects{};
}

}  // namespace qs
