// qnutils-demo-game DIR: fills a folder that holds no game with the demo game, and
// leaves a folder that holds one as it is.
#include <cstdio>
#include <exception>
#include <string>

#include "data/game_state.h"
#include "demo_game.h"
#include "platform/clock.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qnutils-demo-game DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  qn::GameState state{qn::DosFiles(dir)};
  if (const auto found = qn::FindGameFile(state.files)) {
    std::printf("%s holds a game already (%s): left as it is\n", dir.c_str(), found->c_str());
    return 0;
  }
  try {
    qn::StartGameClock(state, qn::LocalNow());
    const int players = qn::MakeDemoGame(state);
    std::printf("%s: a demo game with %d players\n", dir.c_str(), players);
    return 0;
  } catch (const qn::RunError& e) {
    std::fprintf(stderr, "qnutils-demo-game: %s: %s\n", dir.c_str(), e.what());
    return 1;
  }
}
