/* The interpreter scripts/cross-test.sh registers with binfmt_misc (flags P, O and F) for
 * the programs of a cross build, so that the tests can start them (and the programs they
 * start) as on the machine they were built for. It runs each one through qemu-user and
 * the guest's own loader from the cross compiler's sysroot: qemu's -L would make "/" the
 * sysroot for the program, and the programs open "/" to walk to a game folder.
 *
 * LD_PRELOAD is split by the machine each library was built for: a host library (the
 * tests' libfaketime) is preloaded into qemu, whose clock is then the guest's too, and a
 * guest library (the KVDOOR fault seam) into the program.
 *
 * Built by the script with QEMU, LOADER and LIBRARIES defined, static: a host loader
 * would complain of the guest's libraries in LD_PRELOAD before this could sort them. */
#define _GNU_SOURCE
#include <elf.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <unistd.h>

/* The first bytes of an ELF file, up to its machine; zeros where it is none. */
static void ElfMachine(const char* path, unsigned char out[20]) {
  memset(out, 0, 20);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (read(fd, out, 20) != 20 || memcmp(out, ELFMAG, SELFMAG) != 0) memset(out, 0, 20);
  close(fd);
}

/* Whether the library was built for the machine this launcher runs on: the same class,
 * byte order and machine as the launcher itself. */
static int IsHostLibrary(const char* path) {
  unsigned char self[20], library[20];
  ElfMachine("/proc/self/exe", self);
  ElfMachine(path, library);
  return self[0] != 0 && library[EI_CLASS] == self[EI_CLASS] && library[EI_DATA] == self[EI_DATA] &&
         memcmp(library + 18, self + 18, 2) == 0;
}

static void Append(char* list, size_t size, const char* item) {
  if (list[0] != '\0') strncat(list, ":", size - strlen(list) - 1);
  strncat(list, item, size - strlen(list) - 1);
}

int main(int argc, char** argv) {
  /* With flag P: argv[1] the program's path (or /dev/fd/N after fexecve), argv[2] its
   * own argv[0], then its arguments. */
  if (argc < 3) {
    fprintf(stderr, "qemu_launcher: started without binfmt_misc's flag P\n");
    return 127;
  }
  /* With flag O the kernel has opened the program: a descriptor closed on exec (fexecve;
   * qemu 7.2 has no execveat, so glibc's fexecve in an emulated program executes
   * /proc/self/fd/N) is gone by now, the kernel's copy is not. A program named by its
   * path is run by its path. */
  char program[64];
  const char* path = argv[1];
  const long execfd = (long)getauxval(AT_EXECFD);
  if ((strncmp(path, "/dev/fd/", 8) == 0 || strncmp(path, "/proc/self/fd/", 14) == 0) && execfd > 0) {
    snprintf(program, sizeof program, "/proc/self/fd/%ld", execfd);
    path = program;
  } else if (execfd > 0) {
    close((int)execfd);
  }

  static char host[8192], guest[8192], guestVar[8192 + 16];
  /* A program of the guest may start a host program (sh) that starts a guest program again:
   * the list goes along under a name of its own, which no loader reads, so that the guest
   * program at the end of such a chain runs with the same clock and seam. */
  const char* preload = getenv("LD_PRELOAD");
  if (preload == NULL) preload = getenv("QN_CROSS_PRELOAD");
  if (preload != NULL) {
    setenv("QN_CROSS_PRELOAD", preload, 1);
    char* copy = strdup(preload);
    for (char* item = strtok(copy, ": "); item != NULL; item = strtok(NULL, ": ")) {
      Append(IsHostLibrary(item) ? host : guest, sizeof host, item);
    }
    free(copy);
  }
  if (host[0] != '\0') {
    setenv("LD_PRELOAD", host, 1);
  } else {
    unsetenv("LD_PRELOAD");
  }

  char** args = calloc((size_t)argc + 12, sizeof *args);
  int n = 0;
  args[n++] = QEMU;
  if (guest[0] != '\0') {
    snprintf(guestVar, sizeof guestVar, "LD_PRELOAD=%s", guest);
    args[n++] = "-E";
    args[n++] = guestVar;
  } else {
    args[n++] = "-U";
    args[n++] = "LD_PRELOAD";
  }
  args[n++] = LOADER;
  args[n++] = "--library-path";
  args[n++] = LIBRARIES;
  args[n++] = "--argv0";
  args[n++] = argv[2];
  args[n++] = (char*)path;
  for (int i = 3; i < argc; ++i) args[n++] = argv[i];
  args[n] = NULL;
  execv(QEMU, args);
  perror("qemu_launcher: " QEMU);
  return 127;
}
