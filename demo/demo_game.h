// A small game to look at QNUTILS with: a reset's new game with players in it, varied
// enough that every screen, subcommand and the bulletin has something to show.
#pragma once

#include <optional>
#include <string>

namespace qn {

struct GameState;
class DosFiles;

// The first file of a game found in the folder (QN6REG.DAT alone is no game: it only
// holds the names and settings), or nothing.
std::optional<std::string> FindGameFile(const DosFiles& files);

// Makes the demo game in state.files' folder, which must hold no game: the names record
// as it is there (the defaults when there is none), a new game made by the reset's own
// function, then five players with their empires, reports for one of them, and messages.
// Returns the number of players. File failures are run-time errors, as in the program.
int MakeDemoGame(GameState& state);

}  // namespace qn
