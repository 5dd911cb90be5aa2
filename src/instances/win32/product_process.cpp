#include "instances/win32/product_process.h"

#include <string>
#include <vector>

#include "instances/core/product_family.h"
#include "base/win32/file_version.h"

namespace qs {

ProcessKind KindOfProcess(HANDLE process) {
    char image[MAX_PATH * 4];
    DWORD length = sizeof image;
    if (!QueryFullProcessImageNameA(process, 0, image, &length)) return {};
    const std::string path(image, length);
    ProcessKind kind;
    for (const std::string& company : ReadVersionStrings(path, "CompanyName")) {
        if (IsProductFamilyCompany(company)) kind.productFamily = true;
    }
    if (!kind.productFamily) return kind;
    for (const std::string& name : ReadVersionStrings(path, "OriginalFilename")) {
        if (IsSetupProgramFileName(name)) kind.setupProgram = true;
    }
    return kind;
}

}  // namespace qs
