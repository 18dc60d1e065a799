#include "dosfs/trust.h"

namespace dosfs {

// A reparse point (a symbolic link, a junction) shows as a link and is never followed:
// who made it cannot be told from its status, and the folder's access list, not an owner
// number, says who could have.
bool MayFollow(const struct stat&) { return false; }

// Windows has no group and other write bits; the access list decides, and what this
// account can open it may use.
bool OnlyOwnerMayChange(const struct stat&) { return true; }

bool TrustedFolder(const struct stat&) { return true; }

}  // namespace dosfs
