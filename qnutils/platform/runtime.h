// Run-time services: run-time errors, explicit program ends and the chain of exit handlers.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qn {

// Where a run-time error arose, shown to the sysop as two hex words.
// Segment = number of the source module (see ModuleNumber), offset = source line.
struct ErrorAddress {
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool IsNil() const { return segment == 0 && offset == 0; }
  static ErrorAddress Of(const std::source_location& where);
};

// Stable number of a source file of the program, from the name the compiler gave it
// (its path ends in qnutils/ and the file's path under it). Numbers are never reused:
// new files are appended to the table in runtime.cpp. A file outside the program (a
// test's, say) gets kUnknownModule.
inline constexpr uint16_t kUnknownModule = 0xFFFF;
uint16_t ModuleNumber(std::string_view file);
// The table itself: entry n - 1 is the path under qnutils/ of module n; "" for a number
// whose file is gone.
std::span<const std::string_view> Modules();

// A failure the program does not test for itself (an untested file operation,
// an arithmetic fault). It unwinds to the program's end, where the exit
// handling shows the error report with this number.
class RunError : public std::exception {
 public:
  RunError(int code, ErrorAddress where, std::string file = {}, std::string detail = {});
  int code() const { return code_; }
  ErrorAddress where() const { return where_; }
  // The game file a failed file operation was working on; empty for other errors. The
  // error report does not show it (it never did); messages outside the screen do.
  const std::string& file() const { return file_; }
  // What the sysop must know beyond the number, such as which lock or folder was at
  // fault; empty for most errors. Shown where `file` is.
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  int code_;
  ErrorAddress where_;
  std::string file_;
  std::string detail_;
  std::string text_;
};

[[noreturn]] void RaiseRunError(int code, std::source_location where = std::source_location::current());
// The same for a failed operation on the named game file.
[[noreturn]] void RaiseFileError(int code, std::string_view file,
                                 std::source_location where = std::source_location::current());
// The same with what the sysop must know beyond the number.
[[noreturn]] void RaiseFileError(int code, std::string_view file, std::string detail,
                                 std::source_location where = std::source_location::current());

// An explicit end of the program with an exit code (no error report). A stop for a
// reason the sysop must act on carries that reason as one line of text.
struct ProgramHalt {
  int code;
  std::string reason = {};
};

[[noreturn]] inline void Halt(int code) { throw ProgramHalt{code}; }
[[noreturn]] inline void Halt(int code, std::string reason) { throw ProgramHalt{code, std::move(reason)}; }

// The values the exit handlers read and change, and the chain of handlers itself.
// A handler is installed in front of the previous one: it keeps the old value of
// exitProc and puts it back before it returns, so the earlier handlers run after it.
struct Runtime {
  int16_t exitCode = 0;
  ErrorAddress errorAddr;
  std::function<void()> exitProc;
  // Why the program stopped, as one line for the sysop once the terminal is given back:
  // the screen is cleared on the way out. Empty for an ordinary end.
  std::string endNote;

  // Runs the chain as the program ends, the way a DOS run-time does:
  // take the head, clear it, call it; repeat while a handler put another back.
  void RunExitChain();

  // Records how the program ended: an error sets code and address, a halt the code and
  // its reason.
  void EndWith(const RunError& error);
  void EndWith(const ProgramHalt& halt);
};

}  // namespace qn
