// Opening files in a game directory without being turned against the user who runs
// the program: links are followed only as links.h allows, nothing is created through a
// dangling link, and only a regular file is ever handed back, at once: a FIFO or a
// device put in a file's place fails the open instead of making the program wait.
#pragma once

#include <sys/types.h>

#include <string>

namespace dosfs {

// Opens the regular file at `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR, and
// O_TRUNC or O_CREAT as wanted; O_CLOEXEC is always added). O_CREAT makes a missing
// file, unless the name is a link that leads nowhere. The descriptor is blocking.
// -1 and errno when it cannot be: EACCES for a refused link, a dangling link that
// would be created through, a FIFO, a device or a socket; EISDIR for a folder.
int OpenRegular(const std::string& path, int flags, mode_t mode = 0666);

// Opens the regular file at `path` for reading.
inline int OpenToRead(const std::string& path) { return OpenRegular(path, 0); }

}  // namespace dosfs
