#include "door_run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "caller_screen.h"
#include "child_process.h"
#include "door_log.h"
#include "door_system.h"
#include "door_values.h"
#include "dosfs/change_note.h"
#include "dosfs/game_dir.h"
#include "dosfs/game_lock.h"
#include "messages.h"
#include "run.h"

namespace qn::door {

std::atomic<bool> gStopRequested{false};

namespace {

using kvdoor::Shown;
using Clock = std::chrono::steady_clock;

struct Door {
  const DoorOptions& options;
  DoorLog log;
  kvdoor::DoorValues caller;
  bool callerKnown = false;

  // "ADA LOVELACE on node 1", as far as it is known.
  std::string Who() const {
    std::string who = callerKnown && !caller.userName.empty() ? Shown(caller.userName) : "a caller";
    if (!options.node.empty()) who += " on node " + Shown(options.node);
    return who;
  }

  int CannotStart(const std::string& why) {
    log.Note(why);
    Tell(kCannotStart);
    return kCannotStartCode;
  }
};

// How long the game may run: the sooner of the caller's time left and the sysop's limit,
// plus the margin; nothing when neither is known. A BBS that kills a door only on some
// hang-ups would otherwise leave a game holding the lock, and every caller after it out.
std::optional<std::chrono::seconds> GameBound(const Door& door) {
  std::optional<int> minutes = door.options.limitMinutes;
  if (door.callerKnown && door.caller.minutesLeft >= 0) {
    minutes = std::min(minutes.value_or(door.caller.minutesLeft), door.caller.minutesLeft);
  }
  if (!minutes) return std::nullopt;
  return std::chrono::minutes(*minutes) + std::chrono::seconds(door.options.marginSeconds);
}

// KVDOOR's run, its output gathered for the sysop (and the caller with -v).
int RunKvdoor(Door& door, const std::string& self) {
  const std::string kvdoor = FindKvdoor(self);
  const Captured run = RunCapturing({kvdoor, "-f", door.options.setup});
  if (run.error != 0) {
    return door.CannotStart("cannot start " + Shown(kvdoor) + ": " + kvdoor::SystemError(run.error));
  }
  const std::string& output = run.output;
  if (door.options.verbose && !output.empty()) Show(output);
  const int code = run.exitCode;
  if (code == 0) return 0;
  for (std::size_t at = 0; at < output.size();) {
    std::size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    // KVDOOR on Windows ends its lines with CR LF: the log's lines are its own.
    std::size_t last = end;
    if (last > at && output[last - 1] == '\r') --last;
    if (last > at) door.log.Note(Shown(output.substr(at, last - at)));
    at = end + 1;
  }
  return door.CannotStart(Shown(kvdoor) + " -f " + Shown(door.options.setup) + " ended with exit code " +
                          std::to_string(code));
}

// The game, waited for and ended once its time is up or the door is told to stop.
int PlayGame(Door& door) {
  Started game = StartProgram(door.options.command);
  if (!game.running()) {
    return door.CannotStart("cannot start the game command " + Shown(door.options.command.front()) + ": " +
                            kvdoor::SystemError(game.error));
  }
  const auto started = Clock::now();
  const std::optional<std::chrono::seconds> bound = GameBound(door);
  const auto deadline = bound ? started + *bound : Clock::time_point::max();
  std::optional<int> code = WaitFor(game, deadline, gStopRequested);
  if (!code) {
    door.log.Note(std::string(gStopRequested ? "the door was told to stop" : "the caller's time is up") +
                  ": ending the game of " + door.Who());
    code = EndProgram(game, [&](const std::string& step) { door.log.Note(step); });
  }
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(Clock::now() - started).count();
  door.log.Note(door.Who() + " left the game after " + std::to_string(minutes) + " min (exit code " +
                std::to_string(*code) + ")");
  return *code;
}

}  // namespace

std::string FindKvdoor(const std::string& self) {
  if (const char* chosen = std::getenv("KVDOOR"); chosen != nullptr && *chosen != '\0') return chosen;
  if (std::string beside = KvdoorBeside(self); !beside.empty()) return beside;
  return "kvdoor";
}

int RunDoor(const DoorOptions& options, const std::string& self) {
  Door door{options, {}, {}};
  // The log's name is taken in the game directory, as the script took it.
  const int enterError = EnterFolder(options.game);
  door.log.Open(options.logFile, -1);
  if (enterError != 0) {
    return door.CannotStart("cannot enter the game directory " + Shown(options.game) + ": " +
                            kvdoor::SystemError(enterError));
  }
  if (!door.log.problem().empty()) return door.CannotStart("the log is not used, so no caller is let in");
  const dosfs::GameDir game = dosfs::OpenGameDir(".");
  if (!game.usable()) {
    return door.CannotStart(game.error != 0 ? "cannot open the game directory " + Shown(options.game) + ": " +
                                                  kvdoor::SystemError(game.error)
                                            : "the game directory is not safe to use: " + Shown(game.unsafe));
  }
  // Who is calling, for the lock's note and the game's bound. A setup file KVDOOR will
  // refuse gives no name here: KVDOOR's own run then says why.
  door.callerKnown = kvdoor::ReadCaller(options.setup, door.caller);

  dosfs::GameHolder me;
  me.kind = dosfs::GameHolder::Kind::Caller;
  me.name = door.callerKnown ? door.caller.userName : "";
  me.node = options.node;
  me.since = static_cast<int64_t>(std::time(nullptr));
  me.pid = OwnProcessId();
  dosfs::LockWait wait;
  wait.limit = std::chrono::seconds(options.waitSeconds);
  wait.poll = [] {
    if (gStopRequested) throw std::runtime_error("stopped");
  };
  dosfs::GameLock lock;
  try {
    lock = dosfs::GameLock::Take(game, me, wait);
  } catch (const std::runtime_error&) {
    door.log.Note(door.Who() + " left while waiting for the game");
    return kInUseCode;
  }
  switch (lock.state()) {
    case dosfs::GameLock::State::Held:
    case dosfs::GameLock::State::Inherited:
      break;
    case dosfs::GameLock::State::Busy: {
      const bool sysop = lock.holder() && lock.holder()->kind == dosfs::GameHolder::Kind::Sysop;
      door.log.Note("turned away " + door.Who() + ": " + lock.Message());
      Tell(sysop ? kMaintained : kInUse);
      return kInUseCode;
    }
    case dosfs::GameLock::State::None:
    case dosfs::GameLock::State::Refused:
      return door.CannotStart(lock.Message());
  }
  // A sysop's change killed half way is finished before the game reads any of it.
  const dosfs::UnfinishedChange change = dosfs::FinishUnfinishedChange(game);
  if (!change.problem.empty()) return door.CannotStart(change.problem);
  if (change.found) door.log.Note("finished " + change.Describe());
  // From here to the game's end this caller is the only one: DOORFILE.KV stays theirs.
  door.log.Note("let in " + door.Who());
  lock.PassOn();
  if (const int code = RunKvdoor(door, self); code != 0) return code;
  if (gStopRequested) {
    // The caller hung up while KVDOOR ran: there is no one to play the game.
    door.log.Note(door.Who() + " left before the game started");
    return kCannotStartCode;
  }
  return PlayGame(door);
}

}  // namespace qn::door
