// Whether a file search's pattern may return a name. The answer "no" is for
// deciding that no other line of a script uses a file: a file taken for used
// once is moved away, and a second use would then find nothing. So "no" comes
// only when the pattern cannot match the name however the system reads it;
// whatever this rule cannot read with certainty answers "may".
//
// MatchesFileName (base/core/file_names.h) is the exact model of the system's
// reading, which the publisher's tool and the script check go by; where it is
// wrong they report a file wrongly. Here such a fault would lose a file, so
// this rule reads every wildcard more widely than the model does and does not
// lean on it.
#pragma once

#include <string_view>

namespace qs {

// The pattern is a name part ("*.flt", "item?.ini"), the name one name of a
// file (its long name or its short name). "*" stands for any run of
// characters, "?" for one character or for none (the system lets it stand for
// none before a dot and at the end), a "." before a wildcard for a dot or for
// none ("x.*" returns "x"); ASCII letters match without regard to case. A
// byte beyond ASCII, a control character, the system's own wildcards "<", ">"
// and '"', a ":" or "|", or a pattern ending in a dot or a blank (which the
// system trims before it searches) answer true.
bool MayMatchName(std::string_view pattern, std::string_view name);

}  // namespace qs
