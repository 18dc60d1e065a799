/*
 * Parses qnutils's command line and dispatches through the kSubcommands table. RunCommandLine
 * takes the common options and the subcommand's name, and answers --version and --help from the
 * table. It then checks the game directory and runs either the interactive program or the
 * subcommand's function. For a subcommand that takes the game lock it first removes --wait; for
 * one that writes, it holds signals back for the run and turns a pending one into 128 plus its
 * number. The lock wait's message and its poll are set on the Command before the run, and a
 * RunError thrown by the subcommand becomes one failure line.
 */
#include "cli/command_line.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "cli/assignments.h"
#include "cli/commands.h"
#include "cli/deferred_signals.h"
#include "cli/version.h"
#include "data/change_log.h"
#include "platform/environment_number.h"
#include "platform/runtime.h"
#include "ui/exit_handling.h"

namespace qn {

namespace {

// One row of the dispatch table: Find matches name, --help prints usage, help and moreHelp, writes
// installs DeferredSignals for the run, and waits makes TakeWaitOption strip --wait.
struct Subcommand {
  std::string_view name;
  int (*run)(Command&);
  std::string_view usage;
  std::string_view help;
  void (*moreHelp)(std::ostream&) = nullptr;  // what the help adds that no fixed text can say
  bool writes = false;  // changes the game or writes a file: signals wait for its end
  bool waits = false;   // takes the game lock, and so --wait SECONDS
};

// What the subcommands that take the game lock add to their help.
#define QN_GAME_LOCK_HELP                                                                      \
  "It holds the game lock (KVDOOR.LCK) for its run: while a caller is in the game or the\n"     \
  "sysop maintains it, it fails with one line saying who and since when, or with --wait\n"     \
  "SECONDS waits up to that long for the game to be free. It first finishes a change that a\n" \
  "run cut short left (QNCHANGE.JNL).\n"

// The rows' order is the order of ProgramHelp's usage lines. The count must match the rows given:
// fewer rows would leave entries with an empty name and a null run.
constexpr std::array<Subcommand, 10> kSubcommands = {{
    {"reset", ResetCommand, "reset --yes [--set KEY=VALUE ...] [--wait SECONDS] [-v]",
     "Starts a new game as \"Reset Quenlor 6\" does: QN6REG.DAT is read again, the settings and\n"
     "names given with --set are changed under the editors' checks, and a fresh EMPIRES.QN,\n"
     "GAMESET.QN and EVENTS.QN are written; EVENTS2.QN, REPORTS.QN and MESSAGES.QN are erased,\n"
     "all or nothing: a reset killed half-way is finished by the next run that writes.\n"
     "First the old game goes into a backup in BACKUPS (QNUTILS_BACKUPS=N keeps the last N,\n"
     "7 by default, 0 none); a backup that cannot be made stops the reset before any change.\n"
     "Without --yes nothing is done. A value out of range is a usage error and nothing is written.\n"
     "Prints nothing when it succeeds; with -v it says so and names the backup.\n"
     QN_GAME_LOCK_HELP,
     DescribeKeys, true, true},
    {"settings", SettingsCommand, "settings",
     "Prints the seven settings and the names of QN6REG.DAT as KEY=VALUE lines (names in UTF-8).\n"},
    {"set", SetCommand, "set KEY=VALUE ... [--wait SECONDS] [-v]",
     "Changes settings and names of QN6REG.DAT under the editors' checks (settings 1 to their\n"
     "limit, names cut to their capacity) and saves the file once. The transport name is shown\n"
     "by `settings` but, as in the names editor, not changed. Prints nothing when it succeeds;\n"
     "with -v each change as KEY: OLD -> NEW.\n"
     QN_GAME_LOCK_HELP,
     DescribeKeys, true, true},
    {"empires", EmpiresCommand, "empires [--wide | --json]",
     "Lists the empires in use, in slot order, as a table of 80 columns: slot, user name,\n"
     "empire name, score, turns and population (a name too long for the room is cut, its end\n"
     "shown as ~). With --wide the table has every value of the empire display and the\n"
     "empire's forces and territories; with --json the same values are JSON. Names in UTF-8.\n"},
    {"bulletin", BulletinCommand, "bulletin [--ansi | --html] [-o FILE]",
     "Writes a score bulletin of the players' empires, highest score first, as CP437 text with\n"
     "CR LF line ends (with ANSI colours on black with --ansi), to FILE, which is replaced\n"
     "whole, or to standard output: to a terminal in the terminal's character set, to a pipe\n"
     "as CP437. A control character in a name is shown as a space; the computer empire is not\n"
     "ranked.\n"
     "With --html it writes the same standings as a web page instead: one HTML5 file in UTF-8\n"
     "with its own style and a bar chart of the scores, no script and nothing to load; names\n"
     "are shown as plain text, and the footer says when the page was made.\n",
     nullptr, true},
    {"check", CheckCommand, "check",
     "Reads every game file and prints one line for each thing the game or QNUTILS would trip\n"
     "over, backups that are not whole or take unusual room among them; exit code 1 when\n"
     "anything was found. Writes nothing.\n"},
    {"hold", HoldCommand, "hold [--wait SECONDS] -- COMMAND [ARG...]",
     "Runs COMMAND with the game lock held and exits with its exit code (128 + N after signal N;\n"
     "127 when it cannot be started). QNUTILS and KVDOOR runs that COMMAND starts use the lock\n"
     "they inherit (QN_GAME_LOCK_FD) instead of taking it again, so `qnutils hold -- qnutils\n"
     "reset --yes` and `qnutils hold -- qnutils` work; no caller gets into the game meanwhile.\n"
     "While a caller is in the game or the sysop maintains it, it fails with one line saying\n"
     "who and since when, or with --wait SECONDS waits up to that long for the game to be free.\n"
     "It first finishes a change that a run cut short left (QNCHANGE.JNL): `qnutils hold -- true`\n"
     "does only that.\n",
     nullptr, false, true},
    {"backups", BackupsCommand, "backups",
     "Lists the backups in BACKUPS, oldest first: name, when it was made, the players then,\n"
     "its size, before what and by whom it was made, and NOT WHOLE with what is missing when\n"
     "a file of its list is not there as listed.\n"},
    {"restore", RestoreCommand, "restore NAME [--wait SECONDS] [-v]",
     "Puts the game of the backup NAME (see backups) back in place of the game: first the game\n"
     "as it is goes into a backup of its own, then every file of the backup is put back and the\n"
     "files the game did not have then are erased. A backup that is not whole is refused,\n"
     "naming what is missing, and nothing is changed. Prints nothing when it succeeds; with -v\n"
     "it says where the game before it went.\n"
     QN_GAME_LOCK_HELP,
     nullptr, true, true},
    {"log", LogCommand, "log [--since DATE]",
     "Prints the change log, CHANGES.LOG: one line for each change QNUTILS made to the game\n"
     "(editors, set, reset, restore, hold), with date, time and zone, the account, the tool, and the\n"
     "value before and after. --since DATE (YYYY-MM-DD, HH:MM after it where wanted) leaves\n"
     "out the lines before it. The log keeps QNUTILS_LOG_DAYS days (365 by default) and\n"
     "about a megabyte at most.\n"},
}};

#undef QN_GAME_LOCK_HELP

// Printed after both the program's help and a subcommand's help; its exit codes are kCommandOk,
// kCommandFailed and kCommandUsage.
constexpr std::string_view kCommonOptions =
    "Options of every subcommand:\n"
    "  -C DIR    work on the game directory DIR instead of the current directory\n"
    "  -v        say what was done (a command that changes the game says nothing when it\n"
    "            succeeds, for timed events)\n"
    "  --help    show this help\n"
    "Exit codes: 0 done, 1 failed (a message on standard error), 2 usage error.\n";

// Shown on out for --help, and on err when arguments come without a subcommand.
void ProgramHelp(std::ostream& out) {
  out << "Usage: qnutils [-C DIR]        the interactive utility (needs a terminal)\n";
  for (const Subcommand& s : kSubcommands) out << "       qnutils [-C DIR] " << s.usage << "\n";
  out << "       qnutils --version      the version of QNUTILS\n";
  out << kCommonOptions;
}

// Exact, case-sensitive match; nullptr for an unknown name, which RunCommandLine reports as a
// usage error.
const Subcommand* Find(std::string_view name) {
  for (const Subcommand& s : kSubcommands)
    if (s.name == name) return &s;
  return nullptr;
}

// Takes --wait SECONDS out of the arguments (before a "--") into c.gameWait.
int TakeWaitOption(Command& c) {
  // Scanning stops at the first "--", so in `hold -- cmd --wait 3` the --wait is left to cmd.
  for (std::size_t i = 0; i < c.args.size() && c.args[i] != "--"; ++i) {
    if (c.args[i] != "--wait") continue;
    // A missing value becomes empty, which fails the number check instead of reading past the end.
    const std::string value = i + 1 < c.args.size() ? c.args[i + 1] : "";
    long seconds = 0;
    // At most six digits keeps seconds below a million, so it cannot overflow before the 86400
    // check; an empty value, a sign or a space is not a number.
    bool number = !value.empty() && value.size() <= 6;
    for (const char ch : value) {
      number = number && ch >= '0' && ch <= '9';
      // Digits are added only while every character so far was one; "12x" stops adding, and number
      // ends false.
      if (number) seconds = seconds * 10 + (ch - '0');
    }
    // For example, "90" gives 90 s, while "86401" or "-1" is a usage error before any lock is
    // taken.
    if (!number || seconds > 86400) return c.Usage("--wait takes whole seconds from 0 to 86400");
    c.gameWait = std::chrono::seconds(seconds);
    // The option and its value are both erased, and i steps back so that the element moved into
    // place i is examined too. A repeated --wait is taken again, and the last one wins.
    c.args.erase(c.args.begin() + static_cast<std::ptrdiff_t>(i), c.args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    --i;
  }
  return kCommandOk;
}

}  // namespace

// An unset or unusable setting gives 10, so the default limit is 10000 ms; the 3600 bounds the
// seconds accepted.
std::chrono::milliseconds LockWaitLimit(const char* setting) {
  return std::chrono::milliseconds(EnvironmentNumber(setting, 3600).value_or(10) * 1000);
}

// For example, "qnutils set: MESSAGE (see qnutils set --help)".
int Command::Usage(std::string_view message) const {
  err << "qnutils " << name << ": " << message << " (see qnutils " << name << " --help)\n";
  return kCommandUsage;
}

// With no subcommand named (a game directory that fails before the interactive program starts),
// the prefix is a bare "qnutils: ".
int Command::Fail(std::string_view message) const {
  err << (name.empty() ? "qnutils: " : "qnutils " + name + ": ") << message << "\n";
  return kCommandFailed;
}

int Command::LogFailure(int code) const {
  if (code != 0) {
    err << "qnutils " << name << ": done, but its line in the change log " << kChangeLogFile
        << " could not be written (error " << code << ")\n";
  }
  return kCommandOk;
}

int RunCommandLine(const std::vector<std::string>& args, const CommandOutput& output,
                   const InteractiveProgram& interactive, const ClockSource& clock) {
  std::ostream& out = output.out;
  std::ostream& err = output.err;
  // Starts with no name, no arguments and the current directory; options may come before or after
  // the subcommand's name.
  Command c{{}, {}, ".", out, err, clock, output.outIsTerminal};
  bool help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The "--" itself stays in c.args, so hold can find where COMMAND starts. Before a name, "--"
    // falls through to c.args and ends as a usage error.
    if (a == "--" && !c.name.empty()) {  // the rest is a command's (hold), never ours
      c.args.insert(c.args.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    if (a == "-C") {
      // `-C ""` is refused like a missing directory.
      if (i + 1 == args.size() || args[i + 1].empty()) {
        err << "qnutils: -C needs a directory\n";
        return kCommandUsage;
      }
      c.dir = Utf8Path(args[++i]);
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "-v") {
      c.verbose = true;
    } else if (a == "--version" && c.name.empty()) {
      out << "qnutils " << kVersion << "\n";
      return kCommandOk;
    } else if (c.name.empty() && !a.starts_with("-")) {
      c.name = a;
    } else {
      c.args.push_back(a);
    }
  }

  // Leftover arguments without a subcommand (an unknown option, say) print the full help on err
  // with exit code 2. --help alone prints it on out with exit code 0.
  if (c.name.empty() && (help || !c.args.empty())) {
    ProgramHelp(help ? out : err);
    return help ? kCommandOk : kCommandUsage;
  }
  const Subcommand* sub = c.name.empty() ? nullptr : Find(c.name);
  if (!c.name.empty() && sub == nullptr) {
    err << "qnutils: no subcommand \"" << c.name << "\" (see qnutils --help)\n";
    return kCommandUsage;
  }
  // sub is non-null here: a help request without a name returned above.
  if (help) {
    out << "Usage: qnutils [-C DIR] " << sub->usage << "\n\n" << sub->help << "\n";
    if (sub->moreHelp != nullptr) {
      sub->moreHelp(out);
      out << "\n";
    }
    out << kCommonOptions;
    return kCommandOk;
  }
  // The game directory must be there before anything looks for a file in it: otherwise
  // every file would be "missing" and a reset would fail half-way.
  const DosFiles game = c.GameFiles();
  // A folder that cannot be opened stops every run, the interactive program's included.
  if (game.Folder().error != 0) return c.Fail(game.Problem());
  // The interactive utility shows a game directory it may not use as an error report.
  if (sub == nullptr) return interactive(c.dir);
  // `check` explains a game directory that cannot be used; the others stop at once.
  if (sub->name != "check" && !game.Problem().empty()) return c.Fail(game.Problem());
  // --wait is taken out only after the directory checks, so on a broken directory the directory's
  // problem is reported first.
  if (sub->waits) {
    if (const int code = TakeWaitOption(c); code != kCommandOk) return code;
  }
  // The guard lives until this function returns, so the handlers stay through the run and the
  // check after it; every return restores the previous handlers.
  std::optional<DeferredSignals> signals;
  if (sub->writes) signals.emplace();
  // `game` above was copied with the default lock wait; only the subcommand's own GameFiles calls
  // get this limit and these callbacks.
  c.lockWait.limit = LockWaitLimit(std::getenv("QNUTILS_LOCK_WAIT"));
  // Both lambdas capture by reference and are valid only during this call, which covers sub->run.
  c.lockWait.waiting = [&c] {
    c.err << "qnutils " << c.name << ": waiting for another program's lock on the game directory "
          << c.dir.string() << " (" << c.lockWait.limit.count() / 1000 << " s at most)\n";
  };
  // While the command waits for the lock, a noted signal aborts the wait as ProgramHalt. For a
  // subcommand that does not write, signals is empty and this never throws.
  c.lockWait.poll = [&signals] {
    if (signals && signals->pending() != 0) throw ProgramHalt{128 + signals->pending()};
  };
  int code = kCommandFailed;
  try {
    code = sub->run(c);
  } catch (const RunError& e) {
    // What went wrong: the error's own account where it has one, else its message.
    std::string what = e.detail().empty() ? std::string(ErrorMessage(e.code())) : e.detail();
    if (!e.file().empty()) what = e.file() + ": " + what;
    // For example, a file error with code 5 reads "qnutils reset: FILE: MESSAGE (error 5)", with
    // exit code 1.
    code = c.Fail(what + " (error " + std::to_string(e.code()) + ")");
  } catch (const ProgramHalt& halt) {
    return halt.code;  // a signal while it waited: nothing was written
  }
  // A signal during the run ends it only now that its files are in place.
  if (signals && signals->pending() != 0) return 128 + signals->pending();
  return code;
}

}  // namespace qn
