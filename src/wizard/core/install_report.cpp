/*
 * Formats the failure texts and joins them into one message.
 */
#include "wizard/core/install_report.h"

#include "base/core/format_text.h"

namespace qs {

std::string IncompleteInstallationMessage(const IncompleteInstallationTexts& texts,
                                          const FailureRecord& failures, std::string_view reason) {
    // Named strings keep c_str() valid during formatting; a string_view need not end in a null.
    const std::string path = failures.FirstPath();
    const std::string why(reason);
    std::string message = FormatText(texts.firstFailure, path.c_str(), why.c_str());
    if (failures.Count() > 1) message += FormatText(texts.moreFailures, failures.Count() - 1);
    return message + texts.advice;
}

}  // namespace qs
