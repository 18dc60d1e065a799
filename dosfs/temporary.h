// Temporary files beside the file they will replace.
#pragma once

#include <sys/types.h>

#include <string>

namespace dosfs {

// Creates a new file beside `target`, named `target` + "." + 20 random digits + ".tmp",
// for writing. The name cannot be guessed, and the file is always a new one: whatever
// another user put at such a name is never opened, followed, removed or waited on.
// The descriptor, with the name in `name`; -1 and errno when no file can be made.
int CreateTemporary(const std::string& target, std::string& name, mode_t mode = 0666);

}  // namespace dosfs
