// Signals during a subcommand that writes the game: a save under way runs to its end.
//
// A reset erases and renames several files in turn; ended half-way, it leaves a game
// without its event file, or new empires beside old settings. So while a writing
// subcommand runs, SIGINT, SIGTERM, SIGHUP and SIGQUIT are only noted, and the
// subcommand ends with 128 + the signal's number once its files are in place, or at
// once while it still waits for the writers' lock, before it wrote anything. A second
// signal while the first is pending takes its default action, as a sysop who presses
// Ctrl-C twice expects; each file is then still wholly old or wholly new.
//
// Signal handlers can only reach state outside any object: the one record is written
// by the constructor and destructor alone, and one guard at a time owns it.
#pragma once

namespace qn {

class DeferredSignals {
 public:
  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

  // The first signal that arrived, 0 when none did.
  int pending() const;
};

}  // namespace qn
