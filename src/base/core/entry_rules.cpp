#include "base/core/entry_rules.h"

namespace qs {

EntryDeletionRule DeletionRuleFor(const EntryFacts& facts) {
    // A link that Windows shows has its own attributes, which stand in nobody's
    // way. One followed all the same can only be deleted through: never.
    if (facts.followed) return EntryDeletionRule::kLeaveLink;
    if (facts.reparsePoint) return EntryDeletionRule::kDeleteAsLink;
    if (!facts.readOnlyOrHidden) return EntryDeletionRule::kDelete;
    if (facts.names != 1) return EntryDeletionRule::kLeaveSharedFile;
    return EntryDeletionRule::kClearThenDelete;
}

bool IsPlainFile(const EntryFacts& facts) {
    return !facts.reparsePoint && !facts.followed && facts.names == 1;
}

bool IsSetupsOwnSecurity(bool ownerIsTrustee, bool hasDacl, const std::vector<AceFacts>& aces) {
    if (!ownerIsTrustee || !hasDacl) return false;
    for (const AceFacts& ace : aces) {
        if (ace.inheritOnly || ace.kind == AceFacts::Kind::kDenied) continue;
        // Whatever else lets someone in must let in a trustee only.
        if (ace.kind != AceFacts::Kind::kAllowed || !ace.trustee) return false;
    }
    return true;
}

}  // namespace qs
