// Temporary files beside the file they will replace: NAME.<20 random digits>.tmp.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace dosfs {

// Creates a new file in the folder `at`, named `target` + "." + 20 random digits +
// ".tmp", for writing, with `mode` less the umask: by default only this user may open
// it, so no one can open it while it is made and keep the access after it is renamed
// into place. The name cannot be guessed, and the file is always a new one: whatever
// another user put at such a name is never opened, followed, removed or waited on.
// The descriptor, with the name in `name`; -1 and errno when no file can be made.
int CreateTemporary(const std::string& target, std::string& name, mode_t mode = 0600, int at = AT_FDCWD);

// True for a name of that form.
bool IsTemporaryName(const std::string& name);

// Removes the temporary files of `target` in the folder `at` that a run of this user
// ended before it could remove them itself (a crash, a SIGKILL): ours, and last written
// more than a minute before `now`, so that no run still writing one loses it. `now` is
// best a time stamp the file system itself just gave (a new file's), as the stale files'
// stamps come from the same clock.
void RemoveStaleTemporaries(const std::string& target, time_t now, int at = AT_FDCWD);

// The temporary files in the folder `at`, whoever made them.
std::vector<std::string> ListTemporaries(int at = AT_FDCWD);

}  // namespace dosfs
