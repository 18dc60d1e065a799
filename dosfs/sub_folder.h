// Folders the programs keep inside a game directory (the backups), and the files in them.
//
// The game directory is shared with a group, so a member can put a link, a FIFO or a
// folder of someone else's where ours should be. A folder of ours is therefore made with
// mkdirat, never through a link, and entered only when it really is a folder that
// belongs to the user running the program, to root or to the game directory's owner and
// that others outside the group cannot write. Its files are opened without following a
// link and only when they are regular files, at once (a FIFO is never waited on).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dosfs/fd.h"
#include "dosfs/game_dir.h"

namespace dosfs {

struct SubFolder {
  Fd fd;              // opened for reading, the folder itself; invalid when not opened
  int error = 0;      // errno when it could not be made or opened (ENOENT when missing)
  std::string problem;  // why it may not be used, for a message; empty when it may
};

// Opens the folder `name` of the open folder `parent` (itself a folder of the game
// directory `game`), making it first when `create` and it is missing. A folder made
// gets the modes of new_file.h: read, write and enter for the group where the group of
// `parent` may write it.
SubFolder OpenSubFolder(int parent, const std::string& name, bool create, const GameDir& game);

// The names in an open folder, "." and ".." left out, sorted.
std::vector<std::string> FolderEntries(int folder);

// Writes `bytes` as the new file `name` of the open folder (never one that is there),
// syncs it and gives it a new file's modes. 0, or the errno (ENOSPC for a full disk),
// after which no part of the file is left.
int WriteNewFile(int folder, const std::string& name, std::span<const uint8_t> bytes);

// Reads the regular file `name` of the open folder whole, never through a link: 0 and
// the bytes, or the errno (ELOOP for a link, EINVAL for anything but a regular file).
int ReadWholeFile(int folder, const std::string& name, std::vector<uint8_t>& bytes);

// The size and CRC-32 of the regular file `name` of the open folder, read a buffer at a
// time, never through a link: 0, or the errno as ReadWholeFile gives it.
int ChecksumFile(int folder, const std::string& name, uint64_t& size, uint32_t& crc);
// CRC-32 as zip and gzip compute it; `crc` is the value of the bytes before, to go on.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

// What lstat says of `name` in the open folder: 0, or the errno.
int StatEntry(int folder, const std::string& name, struct stat& st);

// Removes the folder `name` of the open folder `parent` with the files in it (never
// following a link; a folder inside it is left, and so is the folder then). 0 or errno.
int RemoveFolder(int parent, const std::string& name);

}  // namespace dosfs
