#include "platform/runtime.h"

#include <array>

namespace qn {

namespace {

// Append only: a module's number is what the sysop reads off the error report.
constexpr std::array<std::string_view, 48> kModules = {
    "runtime.cpp",      "console.cpp",     "video.cpp",         "heap.cpp",
    "dos_file.cpp",     "text_file.cpp",   "real48.cpp",        "game_clock.cpp",
    "encodings.cpp",    "names_record.cpp", "settings_record.cpp", "empire_record.cpp",
    "event_files.cpp",  "game_data.cpp",   "window.cpp",        "list.cpp",
    "exit_handling.cpp", "line_input.cpp", "number_input.cpp",  "main_menu.cpp",
    "main.cpp",         "game_reset.cpp",  "settings_editor.cpp", "names_editor.cpp",
    "empire_editor.cpp", "military_editor.cpp", "notices.cpp",  "terminal.cpp",
    "real_terminal.cpp", "headless_terminal.cpp", "key_decoder.cpp", "ansi_writer.cpp",
    "menu.cpp",         "yes_no.cpp",      "new_game.cpp",      "dos_names.cpp",
    "rewrite.cpp",      "edit_screen.cpp", "empire_screen.cpp", "value_items.cpp",
    "charset.cpp",
};

}  // namespace

uint16_t ModuleNumber(std::string_view file) {
  const auto slash = file.find_last_of("/\\");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  for (std::size_t i = 0; i < kModules.size(); ++i) {
    if (!kModules[i].empty() && kModules[i] == file) return static_cast<uint16_t>(i + 1);
  }
  return 0xFFFF;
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
