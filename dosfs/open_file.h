// Opening files in a game directory without being turned against the user who runs
// the program: names are followed as links.h allows, nothing is created through a link,
// and only a regular file is ever handed back, at once: a FIFO or a device put in a
// file's place fails the open instead of making the program wait.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <string>

#include "dosfs/links.h"

namespace dosfs {

// Opens the regular file at `path` (relative to the folder `at`) with `flags` (O_RDONLY,
// O_WRONLY or O_RDWR, and O_TRUNC or O_CREAT as wanted; O_CLOEXEC is always added).
// O_CREAT makes a missing file, unless a link led to the name; a new file gets its
// modes from new_file.h. The descriptor is blocking. -1 and errno when it cannot be:
// EACCES for a refused link or folder, a link that would be created through, a FIFO, a
// device or a socket; EISDIR for a folder.
int OpenRegular(const std::string& path, int flags, mode_t mode = 0666, int at = AT_FDCWD);

// The same for a name already resolved. EAGAIN when a file was made under the name
// after it was resolved: resolve it again (OpenRegular does).
int OpenTarget(const Target& target, int flags, mode_t mode = 0666);

// Opens the regular file at `path` for reading.
inline int OpenToRead(const std::string& path, int at = AT_FDCWD) { return OpenRegular(path, O_RDONLY, 0, at); }

}  // namespace dosfs
