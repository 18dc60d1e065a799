// killed_reset GAME KILL_AT: the reset `qnutils reset --yes` makes (the names read again,
// the backup, the new game's files as one change), on the game directory GAME with the
// clock fixed, the process ended by TerminateProcess just before its file call number
// KILL_AT (from 0): no destructor, handler or buffered write runs, as when Windows ends a
// sysop's session. With KILL_AT -1 the reset runs whole and prints how many file calls it
// made. tests/windows/killed_resets.sh runs it at every call and then the next run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/game_reset.h"
#include "data/backups.h"
#include "data/game_state.h"
#include "data/names_record.h"
#include "platform/dos_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: killed_reset GAME KILL_AT\n");
    return 2;
  }
  const long killAt = std::strtol(argv[2], nullptr, 10);
  long calls = 0;
  qn::GameState game{qn::DosFiles(argv[1])};
  game.files.inject = [&](qn::FileOp, std::string_view) {
    if (calls++ == killAt) ::TerminateProcess(::GetCurrentProcess(), 9);
    return 0;
  };
  // The clock of the comparisons with the Linux build (tests/windows/compare_lib.sh).
  game.clock = [] { return qn::DateTime{.year = 1996, .month = 3, .day = 1, .hour = 6}; };
  game.backupsToKeep = qn::BackupsToKeep(std::getenv("QNUTILS_BACKUPS"));
  {
    const qn::DosFiles::WriteLock lock(game.files);
    qn::StartGameClock(game, game.clock());
    qn::LoadOrCreateNames(game);
    qn::ResetWithBackup(game, "reset --yes");
  }
  std::printf("%ld\n", calls);
  return 0;
}
