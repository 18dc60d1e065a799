// The game lock for the subcommands (dosfs/game_lock.h): the writing subcommands (reset,
// set, hold) take it for their run and first finish a change a killed run left
// (dosfs/change_note.h); the ones that only read refuse to read a game in the middle of
// such a change.
#pragma once

#include <string>

#include "cli/commands.h"
#include "dosfs/change_note.h"

namespace qn {

// Takes the lock of c.dir as the sysop running "qnutils <name>" into c.gameLock, waiting
// c.gameWait and saying so on c.err after a second, then finishes an unfinished change.
// kCommandOk, or the exit code after one line on c.err: who holds the game, why the lock
// folder cannot be used, or why the change could not be finished.
int TakeGameLock(Command& c);

// For the subcommands that only read: kCommandOk, or 1 after naming the unfinished change
// and the command that finishes it.
int RefuseUnfinishedChange(Command& c);

// What the next writing run will do with the change.
std::string NextRunFinishes(const dosfs::UnfinishedChange& change, const std::string& dir);

}  // namespace qn
