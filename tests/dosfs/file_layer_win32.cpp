// The file library's Windows forms: reparse points refused, a rewrite keeping the old
// file's attributes, the writers' lock and the game lock between two processes, and the
// game lock's named file. A Windows build alone compiles this file; it runs under Wine.
//
// A second process is this test program itself, started with QN_TEST_HOLD set: before
// any test runs it takes the lock that variable names, says so on its standard output,
// holds it until it is killed or its time is up, and ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "dosfs/folder_lock.h"
#include "dosfs/game_dir.h"
#include "dosfs/game_lock.h"
#include "dosfs/links.h"
#include "dosfs/open_file.h"
#include "dosfs/rewrite.h"
#include "dosfs/sub_folder.h"

namespace file_layer_win32_test {
namespace {

namespace fs = std::filesystem;

// A child of this program: "game DIR" takes the game lock of DIR, "writers DIR" the
// writers' lock; it prints "held" and keeps the lock for ten seconds at most.
struct Holder {
  Holder() {
    const char* what = std::getenv("QN_TEST_HOLD");
    if (what == nullptr || *what == '\0') return;
    const std::string request = what;
    const std::string dir = request.substr(request.find(' ') + 1);
    dosfs::LockWait once;
    once.limit = std::chrono::milliseconds(0);
    bool held = false;
    dosfs::GameDir game = dosfs::OpenGameDir(dir);
    dosfs::GameLock gameLock;
    dosfs::FolderLock writersLock;
    if (request.starts_with("game ")) {
      dosfs::GameHolder me = dosfs::GameHolder::Sysop("test holder");
      gameLock = dosfs::GameLock::Take(game, me, once);
      held = gameLock.held();
    } else {
      writersLock = dosfs::FolderLock(dir, once);
      held = writersLock.held();
    }
    std::printf("%s\n", held ? "held" : "not held");
    std::fflush(stdout);
    if (held) std::this_thread::sleep_for(std::chrono::seconds(10));
    std::_Exit(held ? 0 : 1);
  }
} holderBeforeTheTests;

class TempDir {
 public:
  TempDir() {
    wchar_t base[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, base);
    path_ = fs::path(base) / ("qn-dosfs-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++count_));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  std::string utf8() const { return path_.string(); }

 private:
  fs::path path_;
  static inline int count_ = 0;
};

// This test program started with QN_TEST_HOLD=`request`, once it holds its lock.
class HoldingProcess {
 public:
  explicit HoldingProcess(const std::string& request) {
    wchar_t self[MAX_PATH + 1];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    ::SetEnvironmentVariableW(L"QN_TEST_HOLD", qn_widen(request).c_str());
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ::CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = writeEnd;
    start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    std::wstring line = L"\"" + std::wstring(self) + L"\"";
    started_ = ::CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child_) != 0;
    ::SetEnvironmentVariableW(L"QN_TEST_HOLD", nullptr);
    ::CloseHandle(writeEnd);
    char said[16] = {};
    DWORD got = 0;
    if (started_) ::ReadFile(readEnd, said, sizeof said - 1, &got, nullptr);
    ::CloseHandle(readEnd);
    held_ = std::string(said, got).starts_with("held");
  }
  ~HoldingProcess() { Kill(); }
  bool held() const { return started_ && held_; }
  // As a sysop's Task Manager or a crash ends it: no destructor runs.
  void Kill() {
    if (!started_) return;
    ::TerminateProcess(child_.hProcess, 9);
    ::WaitForSingleObject(child_.hProcess, INFINITE);
    ::CloseHandle(child_.hProcess);
    ::CloseHandle(child_.hThread);
    started_ = false;
  }

 private:
  PROCESS_INFORMATION child_{};
  bool started_ = false;
  bool held_ = false;
};

// Makes `link` a link to the folder `target`, as Windows can (a symbolic link needs a
// privilege or developer mode) or, under Wine, which cannot make one, as a Unix link
// made by the Unix `ln` (Wine shows it as a reparse point). False when neither can be.
bool IsReparsePoint(const fs::path& path) {
  const DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool MakeFolderLink(const fs::path& link, const fs::path& target) {
  // Wine's CreateSymbolicLinkW says it succeeded and makes nothing.
  if (::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* ALLOW_UNPRIVILEGED_CREATE */) &&
      IsReparsePoint(link)) {
    return true;
  }
  using UnixName = char* (*)(const wchar_t*);
  const auto unixName =
      reinterpret_cast<UnixName>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return false;
  char* from = unixName(target.c_str());
  char* to = unixName(link.c_str());
  if (from == nullptr || to == nullptr) return false;
  std::wstring command = L"start.exe /wait /unix /bin/ln -s \"" + qn_widen(from) + L"\" \"" + qn_widen(to) + L"\"";
  ::HeapFree(::GetProcessHeap(), 0, from);
  ::HeapFree(::GetProcessHeap(), 0, to);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &child)) {
    return false;
  }
  ::WaitForSingleObject(child.hProcess, 10000);
  ::CloseHandle(child.hProcess);
  ::CloseHandle(child.hThread);
  for (int i = 0; i < 50 && !IsReparsePoint(link); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return IsReparsePoint(link);
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::span<const uint8_t> Span(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(ReparsePoints, AFolderLinkInsideTheGameIsRefusedAndNothingIsWrittenThrough) {
  TempDir game, elsewhere;
  if (!MakeFolderLink(game.path() / "BACKUPS", elsewhere.path()) ||
      !MakeFolderLink(game.path() / "KVDOOR.LCK", elsewhere.path())) {
    GTEST_SKIP() << "no folder link can be made here (no privilege for symbolic links, and not Wine)";
  }
  const dosfs::GameDir dir = dosfs::OpenGameDir(game.utf8());
  ASSERT_TRUE(dir.usable());
  // A name through the link, as a rewrite or an open resolves it.
  const dosfs::Target through = dosfs::Resolve("BACKUPS/EMPIRES.QN", dir.folder.get());
  EXPECT_EQ(through.error, EACCES);
  EXPECT_EQ(dosfs::OpenRegular("BACKUPS/EMPIRES.QN", O_WRONLY | O_CREAT, 0666, dir.folder.get()), -1);
  dosfs::Rewrite rewrite;
  EXPECT_EQ(rewrite.Stage(dir.folder.get(), "BACKUPS/EMPIRES.QN", Span("planted")).error, EACCES);
  // A folder of ours that is a link.
  const dosfs::SubFolder sub = dosfs::OpenSubFolder(dir.folder.get(), "BACKUPS", true, dir);
  EXPECT_FALSE(sub.fd.valid());
  EXPECT_NE(sub.problem.find("not a folder"), std::string::npos) << sub.problem;
  // The game lock's folder.
  dosfs::LockWait once;
  once.limit = std::chrono::milliseconds(0);
  const dosfs::GameLock lock = dosfs::GameLock::Take(dir, dosfs::GameHolder::Sysop("test"), once);
  EXPECT_EQ(lock.state(), dosfs::GameLock::State::Refused);
  EXPECT_NE(lock.problem().find("is a link"), std::string::npos) << lock.problem();
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST(Rewrite, TheNewContentsKeepTheOldFilesAttributes) {
  TempDir game;
  const fs::path file = game.path() / "GAMESET.QN";
  std::ofstream(file, std::ios::binary) << "old settings";
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ::SetFileAttributesW(file.c_str(), kept);
  if ((::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0) {
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  }
  const dosfs::GameDir dir = dosfs::OpenGameDir(game.utf8());
  dosfs::Rewrite rewrite;
  ASSERT_FALSE(rewrite.Stage(dir.folder.get(), "GAMESET.QN", Span("new settings, longer")));
  EXPECT_FALSE(rewrite.inPlace());
  ASSERT_FALSE(rewrite.Commit());
  EXPECT_EQ(Read(file), "new settings, longer");
  EXPECT_EQ(::GetFileAttributesW(file.c_str()) & kept, kept);
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(game.path())) ++entries;
  EXPECT_EQ(entries, 1);
  // DOS's read-only attribute refuses the rewrite, as opening it for writing would.
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(rewrite.Stage(dir.folder.get(), "GAMESET.QN", Span("refused")).error, EACCES);
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Read(file), "new settings, longer");
}

TEST(FolderLock, AnotherProcessWaitsOnlySoLongAndGetsItOnceTheHolderIsKilled) {
  TempDir game;
  HoldingProcess holder("writers " + game.utf8());
  ASSERT_TRUE(holder.held());
  dosfs::LockWait wait;
  wait.limit = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  const dosfs::FolderLock busy(game.utf8(), wait);
  EXPECT_TRUE(busy.busy());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_NE(dosfs::BusyLockMessage(game.utf8(), wait.limit).find("KVDOOR.LCK\\LOCK"), std::string::npos);
  // The writers' lock is another byte of the file than the game lock's: a writer inside a
  // held game still gets it.
  TempDir other;
  HoldingProcess gameHolder("game " + other.utf8());
  ASSERT_TRUE(gameHolder.held());
  EXPECT_TRUE(dosfs::FolderLock(other.utf8(), wait).held());
  holder.Kill();
  EXPECT_TRUE(dosfs::FolderLock(game.utf8(), wait).held());
}

TEST(GameLock, IsTheNamedFileInTheLockFolderAndAKilledHolderKeepsNoOneOut) {
  TempDir game;
  HoldingProcess holder("game " + game.utf8());
  ASSERT_TRUE(holder.held());
  EXPECT_TRUE(fs::is_regular_file(game.path() / dosfs::kGameLockFolder / dosfs::kGameLockFile));
  const dosfs::GameDir dir = dosfs::OpenGameDir(game.utf8());
  dosfs::LockWait once;
  once.limit = std::chrono::milliseconds(0);
  dosfs::GameLock busy = dosfs::GameLock::Take(dir, dosfs::GameHolder::Sysop("second"), once);
  EXPECT_EQ(busy.state(), dosfs::GameLock::State::Busy);
  ASSERT_TRUE(busy.holder().has_value());
  EXPECT_EQ(busy.holder()->tool, "test holder");
  holder.Kill();
  dosfs::GameLock mine = dosfs::GameLock::Take(dir, dosfs::GameHolder::Sysop("second"), once);
  EXPECT_EQ(mine.state(), dosfs::GameLock::State::Held);
  // The note is ours now, and goes with the lock.
  ASSERT_TRUE(dosfs::ReadGameHolder(dir).has_value());
  EXPECT_EQ(dosfs::ReadGameHolder(dir)->tool, "second");
  mine = dosfs::GameLock();
  EXPECT_FALSE(fs::exists(game.path() / dosfs::kGameLockFolder / dosfs::kGameHolderNote));
}

TEST(GameLock, AStartedProgramInheritsTheHandleOfThisGameOnly) {
  TempDir game, other;
  const dosfs::GameDir dir = dosfs::OpenGameDir(game.utf8());
  const dosfs::GameDir otherDir = dosfs::OpenGameDir(other.utf8());
  dosfs::LockWait once;
  once.limit = std::chrono::milliseconds(0);
  dosfs::GameLock held = dosfs::GameLock::Take(dir, dosfs::GameHolder::Sysop("hold"), once);
  ASSERT_EQ(held.state(), dosfs::GameLock::State::Held);
  held.PassOn();
  const char* variable = std::getenv(dosfs::kGameLockVariable);
  ASSERT_NE(variable, nullptr);
  // This process stands in for the program started: the handle the variable names is
  // this game's lock file, so the hold is used, not waited for.
  const dosfs::GameLock inherited = dosfs::GameLock::Take(dir, dosfs::GameHolder::Sysop("child"), once);
  EXPECT_EQ(inherited.state(), dosfs::GameLock::State::Inherited);
  // Another game's lock is no hold of this one.
  const dosfs::GameLock elsewhere = dosfs::GameLock::Take(otherDir, dosfs::GameHolder::Sysop("child"), once);
  EXPECT_EQ(elsewhere.state(), dosfs::GameLock::State::Held);
  held = dosfs::GameLock();
  EXPECT_EQ(std::getenv(dosfs::kGameLockVariable), nullptr);
}

}  // namespace
}  // namespace file_layer_win32_test
