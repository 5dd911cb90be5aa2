#include "base/core/entry_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace qs {
namespace {

// Links to files that Windows shows as reparse points, which this Wine shows
// as plain files (and follows), are judged here as Windows shows them.
TEST(DeletionRuleFor, DeletesALinkAsItselfAndNeverThroughItNorChangesAFileWithOtherNames) {
    struct Case {
        const char* what;
        EntryFacts facts;
        EntryDeletionRule expected;
    };
    const Case cases[] = {
        {"a plain file", {false, false, 1, false}, EntryDeletionRule::kDelete},
        {"a read-only file", {false, false, 1, true}, EntryDeletionRule::kClearThenDelete},
        {"a link Windows shows", {true, false, 1, false}, EntryDeletionRule::kDeleteAsLink},
        {"a read-only link Windows shows",
         {true, false, 1, true},
         EntryDeletionRule::kDeleteAsLink},
        {"a link followed all the same", {false, true, 1, true}, EntryDeletionRule::kLeaveLink},
        {"a link that shows and was followed",
         {true, true, 1, false},
         EntryDeletionRule::kLeaveLink},
        {"a read-only hard link", {false, false, 2, true}, EntryDeletionRule::kLeaveSharedFile},
        {"a read-only file whose names are not known",
         {false, false, 0, true},
         EntryDeletionRule::kLeaveSharedFile},
        // Deleting one name of several leaves the others, and changes nothing.
        {"a writable hard link", {false, false, 2, false}, EntryDeletionRule::kDelete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DeletionRuleFor(c.facts), c.expected);
    }
}

TEST(IsPlainFile, RefusesLinksOfEitherKindAndFilesWithOtherNames) {
    EXPECT_TRUE(IsPlainFile({false, false, 1, true}));
    EXPECT_FALSE(IsPlainFile({true, false, 1, false}));
    EXPECT_FALSE(IsPlainFile({false, true, 1, false}));
    EXPECT_FALSE(IsPlainFile({false, false, 2, false}));
    EXPECT_FALSE(IsPlainFile({false, false, 0, false}));
}

// Under Wine every file has one owner and rights made of Unix modes; on
// Windows a folder that a standard user planted is owned by that user, or lets
// that user in.
TEST(IsSetupsOwnSecurity, TakesOnlyAFolderOwnedByATrusteeThatLetsNobodyElseIn) {
    using Kind = AceFacts::Kind;
    const AceFacts trustee{Kind::kAllowed, false, true};
    const AceFacts other{Kind::kAllowed, false, false};
    struct Case {
        const char* what;
        bool ownerIsTrustee;
        bool hasDacl;
        std::vector<AceFacts> aces;
        bool expected;
    };
    const Case cases[] = {
        {"setup's own", true, true, {trustee, trustee, trustee}, true},
        {"setup's own, passing the installation folder's rights on",
         true,
         true,
         {trustee, {Kind::kAllowed, true, false}},
         true},
        {"someone else's denial changes nothing", true, true, {trustee, {Kind::kDenied}}, true},
        {"owned by someone else", false, true, {trustee}, false},
        {"letting someone else in", true, true, {trustee, other}, false},
        {"an entry of another kind", true, true, {trustee, {Kind::kOther, false, false}}, false},
        {"no DACL: everyone let in", true, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsSetupsOwnSecurity(c.ownerIsTrustee, c.hasDacl, c.aces), c.expected);
    }
}

}  // namespace
}  // namespace qs
