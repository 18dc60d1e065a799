#include "door_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos_names.h"

namespace qn::kvdoor {
namespace {

// "%-8ld": signed, left-aligned in 8 columns, longer numbers written whole.
std::string Field(int32_t value, const char* comment) {
  char number[32];
  std::snprintf(number, sizeof number, "%-8ld", static_cast<long>(value));
  return std::string(number) + comment + "\r\n";
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Makes sure the bytes are on the disk before the name points at them;
// file systems that cannot sync have nothing to flush.
bool Sync(int fd) {
  if (::fsync(fd) == 0) return true;
  return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

// A fresh file beside the door file; -1 when none can be created.
int CreateTemporary(const std::string& target, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string FormatDoorFile(const DoorValues& door) {
  int32_t comPort = door.baudRate == 0 ? 0 : door.comPort;
  return door.userName + "\r\n" + Field(door.ansi, "ANSI? 1=yes,0=no,-1=unknown") +
         Field(door.ibmCharacters, "IBM-Characters? 1=yes,0=no,-1=unknown") +
         Field(door.pageLength, "Page length, 0=unknown") + Field(door.baudRate, "Baud rate") +
         Field(comPort, "COM port, 0=local") + Field(door.minutesLeft, "Time left, in minutes, -1=unlimited");
}

DoorFileResult WriteDoorFile(const DoorValues& door, const std::string& directory) {
  // A door file already there in another letter case (doorfile.kv) is the
  // one the game reads: it is replaced under its own name.
  const std::string target = directory + "/" + DosNameIn(directory, kDoorFileName);

  // Replacing the file by a rename would succeed where opening it for
  // writing fails; keep the old refusals. A file with no write permission bit is
  // read-only, as a file with DOS's read-only attribute was, even to root.
  struct stat existing {};
  bool exists = ::stat(target.c_str(), &existing) == 0;
  const bool readOnly = (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (exists && (S_ISDIR(existing.st_mode) || readOnly || ::access(target.c_str(), W_OK) != 0)) {
    return DoorFileResult::kCannotCreate;
  }

  std::string temporary;
  int fd = CreateTemporary(target, temporary);
  if (fd < 0) return DoorFileResult::kCannotCreate;
  if (exists && S_ISREG(existing.st_mode)) (void)::fchmod(fd, existing.st_mode & 07777);

  bool whole = WriteAll(fd, FormatDoorFile(door)) && Sync(fd);
  whole = (::close(fd) == 0) && whole;
  if (whole && ::rename(temporary.c_str(), target.c_str()) == 0) return DoorFileResult::kWritten;
  ::unlink(temporary.c_str());
  return DoorFileResult::kWriteFailed;
}

}  // namespace qn::kvdoor
