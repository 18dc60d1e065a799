#include "platform/runtime.h"

#include <array>

namespace qn {

namespace {

// Every source file of the program, by its path under qnutils/, numbered from 1 in order:
// an error's address is its module's number and its line, what a sysop reads off the
// error report. Append only, and never reuse a number: an old report must still point at
// the right file. A file that goes keeps its place as "". Headers are here too, since an
// inline function raises with its own header's name. The hexadecimal number on each line
// is the one the report shows (ModuleNumbers tests check all of this against the tree).
// The array takes its size from its entries, so a new file is one line here.
constexpr std::string_view kModules[] = {
    /* 0001 */ "platform/runtime.cpp",
    /* 0002 */ "platform/console.cpp",
    /* 0003 */ "platform/video.cpp",
    /* 0004 */ "platform/heap.cpp",
    /* 0005 */ "platform/dos_file.cpp",
    /* 0006 */ "platform/text_file.cpp",
    /* 0007 */ "data/real48.cpp",
    /* 0008 */ "data/game_clock.cpp",
    /* 0009 */ "data/encodings.cpp",
    /* 000A */ "data/names_record.cpp",
    /* 000B */ "data/settings_record.cpp",
    /* 000C */ "data/empire_record.cpp",
    /* 000D */ "data/event_files.cpp",
    /* 000E */ "data/game_data.cpp",
    /* 000F */ "ui/window.cpp",
    /* 0010 */ "ui/list.cpp",
    /* 0011 */ "ui/exit_handling.cpp",
    /* 0012 */ "ui/line_input.cpp",
    /* 0013 */ "ui/number_input.cpp",
    /* 0014 */ "shell/main_menu.cpp",
    /* 0015 */ "shell/main.cpp",
    /* 0016 */ "config/game_reset.cpp",
    /* 0017 */ "config/settings_editor.cpp",
    /* 0018 */ "config/names_editor.cpp",
    /* 0019 */ "empire/empire_editor.cpp",
    /* 001A */ "empire/military_editor.cpp",
    /* 001B */ "empire/notices.cpp",
    /* 001C */ "",  // was terminal.cpp, a source no longer
    /* 001D */ "terminal/real_terminal.cpp",
    /* 001E */ "",  // was headless_terminal.cpp, a source no longer
    /* 001F */ "terminal/key_decoder.cpp",
    /* 0020 */ "terminal/ansi_writer.cpp",
    /* 0021 */ "ui/menu.cpp",
    /* 0022 */ "ui/yes_no.cpp",
    /* 0023 */ "data/new_game.cpp",
    /* 0024 */ "",  // was dos_names.cpp, a source no longer
    /* 0025 */ "platform/rewrite.cpp",
    /* 0026 */ "empire/edit_screen.cpp",
    /* 0027 */ "empire/empire_screen.cpp",
    /* 0028 */ "empire/value_items.cpp",
    /* 0029 */ "terminal/charset.cpp",
    /* 002A */ "cli/assignments.cpp",
    /* 002B */ "cli/bulletin_command.cpp",
    /* 002C */ "cli/check_command.cpp",
    /* 002D */ "cli/command_line.cpp",
    /* 002E */ "cli/empires_command.cpp",
    /* 002F */ "cli/game_files.cpp",
    /* 0030 */ "cli/reset_command.cpp",
    /* 0031 */ "cli/score_page.cpp",
    /* 0032 */ "cli/settings_command.cpp",
    /* 0033 */ "cli/standings.cpp",
    /* 0034 */ "platform/clock.cpp",
    /* 0035 */ "platform/cp437.cpp",
    /* 0036 */ "platform/read_only_file.cpp",
    /* 0037 */ "platform/snapshot.cpp",
    /* 0038 */ "terminal/terminal_signals.cpp",
    /* 0039 */ "app/app.h",
    /* 003A */ "cli/assignments.h",
    /* 003B */ "cli/command_line.h",
    /* 003C */ "cli/commands.h",
    /* 003D */ "cli/game_files.h",
    /* 003E */ "cli/score_page.h",
    /* 003F */ "cli/standings.h",
    /* 0040 */ "config/game_reset.h",
    /* 0041 */ "config/names_editor.h",
    /* 0042 */ "config/names_table.h",
    /* 0043 */ "config/settings_editor.h",
    /* 0044 */ "config/settings_table.h",
    /* 0045 */ "data/empire_record.h",
    /* 0046 */ "data/encodings.h",
    /* 0047 */ "data/event_files.h",
    /* 0048 */ "data/game_clock.h",
    /* 0049 */ "data/game_data.h",
    /* 004A */ "data/game_state.h",
    /* 004B */ "data/names_record.h",
    /* 004C */ "data/new_game.h",
    /* 004D */ "data/real48.h",
    /* 004E */ "data/settings_record.h",
    /* 004F */ "empire/count_rows.h",
    /* 0050 */ "empire/edit_screen.h",
    /* 0051 */ "empire/empire_editor.h",
    /* 0052 */ "empire/empire_screen.h",
    /* 0053 */ "empire/military_editor.h",
    /* 0054 */ "empire/notices.h",
    /* 0055 */ "empire/value_items.h",
    /* 0056 */ "platform/clock.h",
    /* 0057 */ "platform/console.h",
    /* 0058 */ "platform/cp437.h",
    /* 0059 */ "platform/dos_file.h",
    /* 005A */ "platform/headless_terminal.h",
    /* 005B */ "platform/heap.h",
    /* 005C */ "platform/machine.h",
    /* 005D */ "platform/read_only_file.h",
    /* 005E */ "platform/runtime.h",
    /* 005F */ "platform/snapshot.h",
    /* 0060 */ "platform/terminal.h",
    /* 0061 */ "platform/text_file.h",
    /* 0062 */ "platform/video.h",
    /* 0063 */ "shell/main_menu.h",
    /* 0064 */ "terminal/ansi_writer.h",
    /* 0065 */ "terminal/charset.h",
    /* 0066 */ "terminal/key_decoder.h",
    /* 0067 */ "terminal/real_terminal.h",
    /* 0068 */ "terminal/terminal_signals.h",
    /* 0069 */ "ui/exit_handling.h",
    /* 006A */ "ui/line_input.h",
    /* 006B */ "ui/list.h",
    /* 006C */ "ui/menu.h",
    /* 006D */ "ui/number_input.h",
    /* 006E */ "ui/window.h",
    /* 006F */ "ui/yes_no.h",
    /* 0070 */ "cli/deferred_signals.cpp",
    /* 0071 */ "cli/deferred_signals.h",
    /* 0072 */ "ui/lock_wait.cpp",
    /* 0073 */ "ui/lock_wait.h",
    /* 0074 */ "terminal/terminal_profile.cpp",
    /* 0075 */ "terminal/terminal_profile.h",
    /* 0076 */ "terminal/terminfo.cpp",
    /* 0077 */ "terminal/terminfo.h",
    /* 0078 */ "platform/game_change.cpp",
    /* 0079 */ "platform/game_change.h",
    /* 007A */ "cli/game_hold.cpp",
    /* 007B */ "cli/game_hold.h",
    /* 007C */ "cli/hold_command.cpp",
    /* 007D */ "data/change_log.cpp",
    /* 007E */ "data/change_log.h",
    /* 007F */ "data/backups.cpp",
    /* 0080 */ "data/backups.h",
    /* 0081 */ "cli/backup_commands.cpp",
    /* 0082 */ "cli/log_command.cpp",
    /* 0083 */ "config/names_changes.cpp",
    /* 0084 */ "config/names_changes.h",
    /* 0085 */ "platform/environment_number.h",
    /* 0086 */ "terminal/locale_codeset.cpp",
    /* 0087 */ "platform/local_now.cpp",
    /* 0088 */ "platform/local_now_win32.cpp",
    /* 0089 */ "cli/deferred_signals_win32.cpp",
    /* 008A */ "cli/child_command.h",
    /* 008B */ "cli/child_command.cpp",
    /* 008C */ "cli/child_command_win32.cpp",
    /* 008D */ "shell/interactive.cpp",
    /* 008E */ "shell/interactive.h",
    /* 008F */ "shell/main_win32.cpp",
    /* 0090 */ "terminal/console_keys.cpp",
    /* 0091 */ "terminal/console_keys.h",
    /* 0092 */ "terminal/console_screen.cpp",
    /* 0093 */ "terminal/console_screen.h",
    /* 0094 */ "terminal/locale_codeset_win32.cpp",
    /* 0095 */ "terminal/real_terminal_win32.cpp",
    /* 0096 */ "terminal/terminal_signals_win32.cpp",
    /* 0097 */ "terminal/terminal_signals_win32.h",
    /* 0098 */ "terminal/terminfo_entry.cpp",
    /* 0099 */ "terminal/terminfo_win32.cpp",
};

}  // namespace

std::span<const std::string_view> Modules() { return kModules; }

uint16_t ModuleNumber(std::string_view file) {
  // The compiler names a file as it was given to it: absolute, or relative to the build
  // folder ("../qnutils/data/encodings.h" under ccache's base folder).
  for (std::size_t i = 0; i < std::size(kModules); ++i) {
    const std::string_view entry = kModules[i];
    if (entry.empty() || !file.ends_with(entry)) continue;
    const std::string_view before = file.substr(0, file.size() - entry.size());
    if (before == "qnutils/" || before.ends_with("/qnutils/")) return static_cast<uint16_t>(i + 1);
  }
  return kUnknownModule;
}

ErrorAddress ErrorAddress::Of(const std::source_location& where) {
  return ErrorAddress{ModuleNumber(where.file_name()), static_cast<uint16_t>(where.line())};
}

RunError::RunError(int code, ErrorAddress where, std::string file, std::string detail)
    : code_(code),
      where_(where),
      file_(std::move(file)),
      detail_(std::move(detail)),
      text_("run-time error " + std::to_string(code) + (file_.empty() ? "" : " on " + file_)) {}

void RaiseRunError(int code, std::source_location where) {
  throw RunError(code, ErrorAddress::Of(where));
}

void RaiseFileError(int code, std::string_view file, std::source_location where) {
  throw RunError(code, ErrorAddress::Of(where), std::string(file));
}

void RaiseFileError(int code, std::string_view file, std::string detail, std::source_location where) {
  throw RunError(code, ErrorAddress::Of(where), std::string(file), std::move(detail));
}

void Runtime::RunExitChain() {
  while (exitProc) {
    auto handler = std::move(exitProc);
    exitProc = nullptr;
    handler();
  }
}

void Runtime::EndWith(const RunError& error) {
  exitCode = static_cast<int16_t>(error.code());
  errorAddr = error.where();
  // A run-time error always has an address; never let it read as "no error".
  if (errorAddr.IsNil()) errorAddr.offset = 1;
}

void Runtime::EndWith(const ProgramHalt& halt) {
  exitCode = static_cast<int16_t>(halt.code);
  errorAddr = ErrorAddress{};
  endNote = halt.reason;
}

}  // namespace qn
