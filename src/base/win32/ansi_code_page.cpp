/*
 * Builds the table once, on first use; UTF-8 needs its own branch because IsDBCSLeadByte knows
 * only double-byte code pages.
 */
#include "base/win32/ansi_code_page.h"

#include <windows.h>

namespace qs {

const LeadBytes& AnsiLeadBytes() {
    static const LeadBytes leadBytes =
        GetACP() == CP_UTF8
            ? LeadBytes::Utf8()
            : LeadBytes::Where([](unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; });
    return leadBytes;
}

}  // namespace qs
