#include "cli/game_hold.h"

#include "dosfs/game_lock.h"

namespace qn {

namespace {

std::string FinishingCommand(const std::string& dir) { return "qnutils -C " + dir + " hold -- true"; }

}  // namespace

int TakeGameLock(Command& c) {
  DosFiles files = c.GameFiles();
  const dosfs::GameDir& game = files.Folder();
  dosfs::LockWait wait = c.lockWait;
  wait.limit = c.gameWait;
  wait.ended = nullptr;
  wait.waiting = [&] {
    const auto holder = dosfs::ReadGameHolder(game);
    // One write: standard error is unbuffered, and a reader must never see half the line.
    c.err << ("qnutils " + c.name + ": " + (holder ? holder->Describe() : "the game is in use") +
              "; waiting for the game to be free (" + std::to_string(c.gameWait.count() / 1000) + " s at most)\n")
          << std::flush;
  };
  const dosfs::GameHolder me = dosfs::GameHolder::Sysop("qnutils " + c.name);
  c.gameLock = dosfs::GameLock::Take(game, me, wait);
  // Another run of a writing subcommand holds the game for a moment only: wait for it as
  // for the writers' lock, so that runs at the same time take turns (a caller or an open
  // editor is waited for only as --wait says). So is a holder whose note is not written
  // yet, or gone already.
  const auto& holder = c.gameLock.holder();
  const bool brief = !holder || (holder->kind == dosfs::GameHolder::Kind::Sysop &&
                                 (holder->tool == "qnutils set" || holder->tool == "qnutils reset"));
  if (c.gameLock.state() == dosfs::GameLock::State::Busy && brief && wait.limit < c.lockWait.limit) {
    wait.limit = c.lockWait.limit;
    c.gameWait = c.lockWait.limit;
    c.gameLock = dosfs::GameLock::Take(game, me, wait);
  }
  if (!c.gameLock.held()) return c.Fail(c.gameLock.Message());
  const dosfs::UnfinishedChange change = dosfs::FinishUnfinishedChange(game);
  if (!change.problem.empty()) return c.Fail(change.problem);
  if (change.found) c.err << "qnutils " << c.name << ": finished " << change.Describe() << ", left by a run cut short\n";
  return kCommandOk;
}

int RefuseUnfinishedChange(Command& c) {
  const dosfs::UnfinishedChange change = dosfs::FindUnfinishedChange(c.GameFiles().Folder());
  if (!change.found) return kCommandOk;
  return c.Fail(change.Describe() + ": the game is half changed until it is finished; " + FinishingCommand(c.dir.string()) +
                " finishes it");
}

std::string NextRunFinishes(const dosfs::UnfinishedChange& change, const std::string& dir) {
  if (!change.problem.empty()) return change.problem;
  std::string what;
  for (const auto& name : change.note->erased) what += (what.empty() ? "" : ", ") + ("erases " + name);
  for (const auto& r : change.note->renamed) what += (what.empty() ? "" : ", ") + ("puts the new " + r.file + " in place");
  return "a run was cut short in the middle of a change; the next run that writes the game (reset, set, hold, an "
         "editor, the door) first finishes it: it " +
         what + " (" + FinishingCommand(dir) + " does only that)";
}

}  // namespace qn
