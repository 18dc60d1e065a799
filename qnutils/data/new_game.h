// The files of a new game, written by a reset: a fresh EMPIRES.QN and GAMESET.QN, an
// EVENTS.QN holding only the first land creation, the names record saved, and the old
// game's EVENTS2.QN, REPORTS.QN and MESSAGES.QN gone.
#pragma once

namespace qn {

struct GameState;

// Every new file is written out and synced beside the old one before anything of the
// old game is erased or replaced, so a full disk or a read-only file stops the reset
// (with the error a plain create-then-write would give first) while the old game is
// still whole. Then, as one change that a killed run's successor finishes
// (platform/game_change.h), the old files are erased (a file that cannot be, is left) and
// the new ones renamed into place. The in-memory empire table, settings and names are
// those of the new game afterwards.
//
// Where the disk has no room for the new files beside the old ones, the reset first
// erases the files it erases anyway (the old events, messages and reports), then
// stages again: a full disk is no worse than erasing and then writing. A reset that
// still finds no room stops with error 101, the files it replaces still whole.
void CreateNewGame(GameState& state);

}  // namespace qn
