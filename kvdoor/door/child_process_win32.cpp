// Windows has no hang-up signal and no process groups of the Unix kind: the game runs in
// a job object, which holds it and every program it starts (the emulator a batch file
// runs), and is ended as a whole. The job ends with the door (KILL_ON_JOB_CLOSE): Windows
// lets go of a process's file locks when it ends, so the game lock cannot outlive the
// door, and a game left running would be a game outside the lock.
#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cwctype>
#include <thread>

#include "child_process.h"
#include "command_line.h"
#include "door_win32.h"

namespace qn::door {
namespace {

using win32::Handle;
using win32::Wide;

// The code a game ended by the door leaves: what a Unix door's game ended by SIGKILL
// gives (128 + 9), so that a BBS's scripts see the same on both systems.
constexpr UINT kEndedCode = 137;

// How long the game has after the door asked it to end as a caller's leaving would, before
// its whole job is ended: as long as the Unix door gives after SIGHUP.
constexpr std::chrono::seconds kGrace{10};

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// The handle a program is to get as standard input, output or error: `fd`'s, or the
// door's own for -1, copied as inheritable for this one start (nothing when the door has
// none, as when a BBS starts it without a console).
Handle Inheritable(int fd, DWORD which) {
  HANDLE h = fd >= 0 ? reinterpret_cast<HANDLE>(::_get_osfhandle(fd)) : ::GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return {};
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return {};
  }
  return Handle(copy);
}

// A job that ends every program in it once its last handle is closed.
Handle NewJob() {
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return {};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) return {};
  return job;
}

// Starts `argv` with the given standard handles, in a job of its own. Everything else the
// door was given as inheritable (a BBS's socket named in DOOR32.SYS, the game lock handed
// on) reaches the program, as a Unix exec keeps descriptors open.
Started Start(const std::vector<std::string>& argv, HANDLE in, HANDLE out, HANDLE err) {
  if (argv.empty()) return {.error = ENOENT};
  std::wstring line = Wide(CommandLine(argv));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // A group of its own: a Ctrl-Break for the game reaches the game and not the door.
  const DWORD flags = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &process)) {
    return {.error = win32::Errno(::GetLastError())};
  }
  Handle thread(process.hThread);
  // Before it runs, so that whatever it starts is in the job too. A door that is itself
  // in a job that allows no other (Windows 7) runs the game without one: the game alone
  // is then ended, and the programs it started are not.
  Handle job = NewJob();
  if (job.valid() && !::AssignProcessToJobObject(job.get(), process.hProcess)) job = Handle();
  ::ResumeThread(thread.get());
  return {.process = reinterpret_cast<std::intptr_t>(process.hProcess),
          .job = job.valid() ? reinterpret_cast<std::intptr_t>(job.release()) : -1};
}

// Lets go of a program that has ended. Closing the job ends what the game left running.
int Release(Started& program) {
  DWORD code = 1;
  ::GetExitCodeProcess(AsHandle(program.process), &code);
  ::CloseHandle(AsHandle(program.process));
  if (program.job != -1) ::CloseHandle(AsHandle(program.job));
  program = Started{};
  return static_cast<int>(code);
}

// Asks every window of the job's programs to close, as its close button would: an
// emulator with a window of its own (DOSBox-X) ends as its user would end it.
void CloseWindows(const Started& program) {
  struct Ids {
    JOBOBJECT_BASIC_PROCESS_ID_LIST list;
    ULONG_PTR more[255];
  } ids{};
  ids.list.NumberOfAssignedProcesses = 256;
  if (program.job == -1) {
    ids.list.NumberOfProcessIdsInList = 1;
    ids.list.ProcessIdList[0] = ::GetProcessId(AsHandle(program.process));
  } else if (!::QueryInformationJobObject(AsHandle(program.job), JobObjectBasicProcessIdList, &ids, sizeof ids,
                                          nullptr)) {
    return;
  }
  struct Search {
    const JOBOBJECT_BASIC_PROCESS_ID_LIST* list;
  } search{&ids.list};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        const auto* s = reinterpret_cast<const Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        for (DWORD i = 0; i < s->list->NumberOfProcessIdsInList; ++i) {
          if (s->list->ProcessIdList[i] == owner) ::PostMessageW(window, WM_CLOSE, 0, 0);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
}

}  // namespace

Started StartProgram(const std::vector<std::string>& argv, int in, int out, int err) {
  const Handle input = Inheritable(in, STD_INPUT_HANDLE);
  const Handle output = Inheritable(out, STD_OUTPUT_HANDLE);
  const Handle error = Inheritable(err, STD_ERROR_HANDLE);
  return Start(argv, input.get(), output.get(), error.get());
}

std::optional<int> WaitFor(Started& program, std::chrono::steady_clock::time_point deadline,
                           const std::atomic<bool>& stop) {
  // A short wait at a time: `stop` is set by the console's handler thread.
  for (;;) {
    if (::WaitForSingleObject(AsHandle(program.process), 50) != WAIT_TIMEOUT) return Release(program);
    if (stop.load() || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
  }
}

int EndProgram(Started& program, const std::function<void(const std::string& step)>& step) {
  // No hang-up to send: a Ctrl-Break to the game's process group (a console program
  // such as NTVDMx64 or a batch file takes it as Unix programs take SIGHUP or SIGINT) and
  // a close request to its windows, then, after the grace, the whole job.
  step("sent CTRL_BREAK_EVENT and WM_CLOSE to the game");
  ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, ::GetProcessId(AsHandle(program.process)));
  CloseWindows(program);
  const std::atomic<bool> never{false};
  if (const std::optional<int> code = WaitFor(program, std::chrono::steady_clock::now() + kGrace, never)) return *code;
  step(program.job != -1 ? "ended the game's job (TerminateJobObject)" : "ended the game (TerminateProcess)");
  if (program.job != -1) {
    ::TerminateJobObject(AsHandle(program.job), kEndedCode);
  } else {
    ::TerminateProcess(AsHandle(program.process), kEndedCode);
  }
  ::WaitForSingleObject(AsHandle(program.process), INFINITE);
  return Release(program);
}

Captured RunCapturing(const std::vector<std::string>& argv) {
  HANDLE reading = nullptr, writing = nullptr;
  if (!::CreatePipe(&reading, &writing, nullptr, 0)) return Failed(win32::Errno(::GetLastError()));
  const Handle from(reading);
  Handle to(writing);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const Handle nothing(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                     OPEN_EXISTING, 0, nullptr));
  Handle output;
  {
    HANDLE copy = nullptr;
    if (::DuplicateHandle(::GetCurrentProcess(), to.get(), ::GetCurrentProcess(), &copy, 0, TRUE,
                          DUPLICATE_SAME_ACCESS)) {
      output = Handle(copy);
    }
  }
  Started run = Start(argv, nothing.get(), output.get(), output.get());
  // Only the program may hold the pipe's writing end now, so that its end is the pipe's.
  output = Handle();
  to = Handle();
  if (!run.running()) return Failed(run.error);
  Captured captured;
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(from.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) captured.output.append(buffer, n);
  ::WaitForSingleObject(AsHandle(run.process), INFINITE);
  captured.exitCode = Release(run);
  return captured;
}

std::string KvdoorBeside(const std::string& self) {
  const std::size_t slash = self.find_last_of("\\/");
  if (slash == std::string::npos) return "";
  const std::string beside = self.substr(0, slash + 1) + "kvdoor.exe";
  const DWORD attributes = ::GetFileAttributesW(Wide(beside).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "";
  return beside;
}

}  // namespace qn::door
