#include "wizard/core/install_report.h"

#include <cstdio>
#include <vector>

namespace qs {
namespace {

template <typename... Arguments>
std::string Format(const std::string& format, Arguments... arguments) {
    int length = std::snprintf(nullptr, 0, format.c_str(), arguments...);
    if (length <= 0) return format;
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), arguments...);
    return std::string(text.data(), static_cast<size_t>(length));
}

}  // namespace

std::string IncompleteInstallationMessage(const IncompleteInstallationTexts& texts,
                                          const FailureRecord& failures, std::string_view reason) {
    const std::string path = failures.FirstPath();
    const std::string why(reason);
    std::string message = Format(texts.firstFailure, path.c_str(), why.c_str());
    if (failures.Count() > 1) message += Format(texts.moreFailures, failures.Count() - 1);
    return message + texts.advice;
}

}  // namespace qs
