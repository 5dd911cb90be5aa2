// Who may open the running-instance list's kernel objects (its mapping and its
// two mutexes) when this process is the one that makes them. Setup and the
// uninstaller run elevated: with default security their objects would belong
// to the Administrators and carry a high integrity label, and the product that
// the same user starts unelevated could not open the list. It would run
// unlisted, and setup could neither count nor close it.
#pragma once

#include <windows.h>

#include <vector>

namespace qs {

class ListObjectSecurity {
  public:
    // The processes of this logon session (its logon SID, which the user's
    // elevated and unelevated processes share) get `access` to the object, and
    // nobody else any; the object carries a medium integrity label, so that a
    // product running at medium integrity may write to it. The owner is the
    // token's default.
    explicit ListObjectSecurity(ACCESS_MASK access);
    ListObjectSecurity(const ListObjectSecurity&) = delete;
    ListObjectSecurity& operator=(const ListObjectSecurity&) = delete;

    // Null when the descriptor could not be put together (a token without a
    // logon SID): the object is then made with default security, as before.
    SECURITY_ATTRIBUTES* Attributes() { return ready_ ? &attributes_ : nullptr; }

  private:
    bool ReadLogonSid();

    std::vector<BYTE> logonSid_;
    std::vector<BYTE> mediumSid_;
    std::vector<BYTE> dacl_;
    std::vector<BYTE> sacl_;
    SECURITY_DESCRIPTOR descriptor_ = {};
    SECURITY_ATTRIBUTES attributes_ = {};
    bool ready_ = false;
};

}  // namespace qs
