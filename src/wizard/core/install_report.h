// What the wizard tells the user after an installation that could not place
// everything.
#pragma once

#include <string>
#include <string_view>

#include "base/core/failure_record.h"

namespace qs {

// The string table's texts that make up the report: the first failure (a
// printf format taking the file and the system's reason, both "%s"), how many
// more there were (taking their number, "%d"), and what to do.
struct IncompleteInstallationTexts {
    std::string firstFailure;
    std::string moreFailures;
    std::string advice;
};

// The message: the first failure's file and the system's reason for it, how
// many more failed when there were more, and the advice. The file name and the
// reason are taken as they are, whatever characters they hold.
std::string IncompleteInstallationMessage(const IncompleteInstallationTexts& texts,
                                          const FailureRecord& failures, std::string_view reason);

}  // namespace qs
