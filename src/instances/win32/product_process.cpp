#include "instances/win32/product_process.h"

#include <string>
#include <vector>

#include "instances/core/product_family.h"
#include "base/win32/file_version.h"

namespace qs {

bool IsProductProcess(HANDLE process) {
    char image[MAX_PATH * 4];
    DWORD length = sizeof image;
    if (!QueryFullProcessImageNameA(process, 0, image, &length)) return false;
    for (const std::string& company :
         ReadVersionStrings(std::string(image, length), "CompanyName")) {
        if (IsProductFamilyCompany(company)) return true;
    }
    return false;
}

}  // namespace qs
