#include "instances/core/product_family.h"

#include "base/core/product_files.h"
#include "base/core/text.h"

namespace qs {

bool IsMainWindowTitle(std::string_view title) {
    return StartsWith(title, "Quillshot");
}

bool IsProductFamilyCompany(std::string_view companyName) {
    return StartsWith(companyName, "Brackenfold");
}

bool IsSetupProgramFileName(std::string_view originalFilename) {
    return EqualsIgnoreCase(originalFilename, kSetupExeName);
}

}  // namespace qs
