#include "ui/exit_handling.h"

#include <array>
#include <exception>
#include <string>
#include <utility>

namespace qn {

namespace {

struct Message {
  int code;
  std::string_view text;
};

constexpr std::array<Message, 42> kMessages = {{
    {2, "File not found."},
    {3, "Path not found."},
    {4, "Too many open files."},
    {5, "File access denied."},
    {6, "Invalid file handle."},
    {12, "Invalid file access code."},
    {15, "Invalid drive number."},
    {16, "Cannot remove current directory."},
    {17, "Cannot rename across drives."},
    {100, "Disk read error."},
    {101, "Disk write error."},
    {102, "File not assigned."},
    {103, "File not open."},
    {104, "File not open for input."},
    {105, "File not open for output."},
    {106, "Invalid numeric format."},
    {150, "Disk is write protected."},
    {151, "Unknown unit."},
    {152, "Drive not ready."},
    {153, "Unknown command."},
    {154, "CRC error in data."},
    {155, "Bad drive request structure length."},
    {156, "Disk seek error."},
    {157, "Unknown media Type."},
    {158, "Sector not found."},
    {159, "Printer out of paper."},
    {160, "Device write fault."},
    {161, "Device read fault."},
    {162, "Hardware failure."},
    {200, "Division by zero."},
    {201, "Range check error."},
    {202, "Stack overflow error."},
    {203, "Heap overflow error."},
    {204, "Invalid pointer operation."},
    {205, "Floating point overflow."},
    {206, "Floating point underflow."},
    {207, "Invalid floating point operation."},
    {208, "Overlay manager not installed."},
    {209, "Overlay file read error."},
    {210, "Object not initialized."},
    {301, "Window unit internal error."},
    {302, "ObjectWindows unit internal error."},
}};

// The exit code that leaves the other windows on the screen.
constexpr int16_t kKeepWindowsCode = 32767;

// The error report's number and message, and the file where known: the report itself is
// gone with the screen when the sysop reads this.
std::string RunErrorNote(const RunError& error) {
  std::string note = "run-time error " + std::to_string(error.code()) + " (" + std::string(ErrorMessage(error.code())) + ")";
  if (!error.file().empty()) note += " on " + error.file();
  if (!error.detail().empty()) note += ": " + error.detail();
  return note;
}

void ReinstatePreviousHandler(WindowKit& kit) { kit.m.runtime.exitProc = std::move(kit.exitLink()->previous); }

}  // namespace

std::string HexWord(uint16_t value) {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
  return out;
}

std::string_view ErrorMessage(int code) {
  for (const Message& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return "Unknown error.";
}

void ErrorReport(WindowKit& kit, int16_t& exitCode, ErrorAddress& errorAddr) {
  Console& con = kit.m.console;
  kit.ErrorWindow.Init(kReportLeft, kReportTop, kReportRight, kReportBottom, 0x4C);
  con.WriteLn("Error report");
  con.textAttr = static_cast<uint8_t>((con.textAttr & 0xF0) | 0x0F);
  con.Write("Error code=");
  con.WriteNumber(exitCode);
  con.WriteLn(".");
  con.WriteLn("Error address=$" + HexWord(errorAddr.segment) + ":" + HexWord(errorAddr.offset) + ".");
  con.WriteLn(ErrorMessage(exitCode));
  con.WriteLn("Report error to your programmer.");

  // Only a key pressed after the report is shown dismisses it; an extended key's
  // second code is read with it.
  while (con.KeyPressed()) con.ReadKey();
  con.ReadKey();
  while (con.KeyPressed()) con.ReadKey();

  kit.ErrorWindow.Done();
  errorAddr = ErrorAddress{};
  exitCode = 255;
}

void WindowExit(WindowKit& kit) {
  Runtime& rt = kit.m.runtime;
  kit.StatusWindow.Done();
  if (rt.exitCode == kKeepWindowsCode) {
    ReinstatePreviousHandler(kit);
    return;
  }
  if (!rt.errorAddr.IsNil()) ErrorReport(kit, rt.exitCode, rt.errorAddr);
  while (WINDOW* top = kit.TopWindow) {
    top->Done();
    if (kit.TopWindow == top) break;  // an open window always leaves the stack; never spin
  }
  ReinstatePreviousHandler(kit);
}

void InstallWindowExit(WindowKit& kit) {
  Runtime& rt = kit.m.runtime;
  std::shared_ptr<ExitLink> link = kit.exitLink();
  link->previous = std::move(rt.exitProc);
  rt.exitProc = [link, &rt] {
    if (link->kit) {
      WindowExit(*link->kit);
    } else {
      rt.exitProc = std::move(link->previous);  // the kit is gone: pass the chain on
    }
  };
}

int RunProgram(Machine& m, const std::function<void()>& body) {
  std::exception_ptr unexpected;
  try {
    body();
  } catch (const RunError& error) {
    m.runtime.EndWith(error);
    m.runtime.endNote = RunErrorNote(error);
  } catch (const ProgramHalt& halt) {
    m.runtime.EndWith(halt);
  } catch (...) {
    // Not an end the program knows; still close the screen properly before it goes on.
    unexpected = std::current_exception();
    m.runtime.exitCode = 255;
  }
  m.runtime.RunExitChain();
  if (unexpected) std::rethrow_exception(unexpected);
  // The process sees the low byte, as DOS gave it.
  return static_cast<uint8_t>(m.runtime.exitCode);
}

}  // namespace qn
