/*
 * Sets which rounds a stage makes over a log and which lines each round acts on. ReplayPass walks
 * the span from RoundsOf in order, rewinds the log between rounds and asks ActsInRound about each
 * line. A stage with no rounds reads no line.
 */
#include "uninstall/core/removal_order.h"

namespace qs {
namespace {

constexpr RemovalRound kLinksAndFoldersRounds[] = {RemovalRound::kShortcuts,
                                                   RemovalRound::kProgramGroups};
constexpr RemovalRound kFileRounds[] = {RemovalRound::kFiles, RemovalRound::kSubfolders};

}  // namespace

std::span<const RemovalRound> RoundsOf(RemovalStage stage) {
    switch (stage) {
        case RemovalStage::kLinksAndFolders:
            return kLinksAndFoldersRounds;
        case RemovalStage::kFiles:
            return kFileRounds;
        case RemovalStage::kProductRegistry:
        case RemovalStage::kUninstallLog:
        case RemovalStage::kStagingFolder:
        case RemovalStage::kRestartWork:
        case RemovalStage::kInstallationFolder:
        case RemovalStage::kShortcutSweep:
        case RemovalStage::kAddRemoveProgramsEntry:
        case RemovalStage::kUninstaller:
            break;
    }
    return {};
}

bool ActsInRound(LineKind kind, RemovalRound round, FileLines lines) {
    const LineKindFacts facts = FactsOf(kind);
    // kNone is refused first: a kind whose removal round is kNone would otherwise match it.
    if (round == RemovalRound::kNone || facts.removal != round) return false;
    return round != RemovalRound::kFiles || lines == FileLines::kAll || facts.deletedBeforeUpgrade;
}

}  // namespace qs
