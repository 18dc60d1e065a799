/* Stands in for the DOS game behind kvdoor-door.exe in tests/windows/door_twice.sh.
 * stand-in NODE [ARGUMENT...]: writes its arguments to NODE.args (one a line), copies
 * DOORFILE.KV to NODE.start, plays until a file GO is in the current folder (at most
 * 60 s), copies DOORFILE.KV to NODE.end and ends with exit code 7. A Ctrl-Break is
 * written to NODE.break and ends it with exit code 3, as a game that saves on hang-up. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

static char node[64];

static void Name(char* name, size_t size, const char* ending) { snprintf(name, size, "%s.%s", node, ending); }

static void Copy(const char* ending) {
  char name[96];
  Name(name, sizeof name, ending);
  CopyFileA("DOORFILE.KV", name, FALSE);
}

static BOOL WINAPI Break(DWORD event) {
  char name[96];
  Name(name, sizeof name, "break");
  FILE* f = fopen(name, "wb");
  if (f != NULL) {
    fprintf(f, "%lu\n", (unsigned long)event);
    fclose(f);
  }
  ExitProcess(3);
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  snprintf(node, sizeof node, "%s", argv[1]);
  SetConsoleCtrlHandler(Break, TRUE);
  char name[96];
  Name(name, sizeof name, "args");
  FILE* f = fopen(name, "wb");
  if (f == NULL) return 2;
  for (int i = 2; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
  fclose(f);
  Copy("start");
  for (int waited = 0; waited < 60000 && GetFileAttributesA("GO") == INVALID_FILE_ATTRIBUTES; waited += 50) Sleep(50);
  Copy("end");
  return 7;
}
