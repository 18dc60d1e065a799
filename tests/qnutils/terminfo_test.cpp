// The terminfo reader against the terminfo library itself. Compiled on its own: <term.h>
// defines a macro for every capability name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "terminal/terminfo.h"

#include <term.h>

// The library keeps the list of its folders for the life of the process, which
// LeakSanitizer would report; it is not the code under test.
#if defined(__SANITIZE_ADDRESS__)
#define QN_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QN_ADDRESS_SANITIZER
#endif
#endif
#ifdef QN_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#define QN_LIBRARY_ALLOCATIONS_IGNORED __lsan::ScopedDisabler ignored
#else
#define QN_LIBRARY_ALLOCATIONS_IGNORED
#endif

namespace qn {
namespace {

namespace fs = std::filesystem;

// What the terminfo library says of an entry's bce, nullopt when it finds no entry.
TerminfoBce LibraryBce(const std::string& term) {
  QN_LIBRARY_ALLOCATIONS_IGNORED;
  int status = 0;
  if (setupterm(term.c_str(), -1, &status) != 0) return std::nullopt;  // OK is 0
  char bce[] = "bce";
  const bool has = tigetflag(bce) > 0;
  del_curterm(cur_term);
  return has;
}

// Sets an environment variable for the scope, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Entries compiled with the system's tic into a folder of their own.
class CompiledEntries : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qn-terminfo-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Compiles terminfo source into `into` (a folder under this test's own).
  fs::path Compile(const std::string& into, const std::string& source) {
    const fs::path out = dir_ / into;
    fs::create_directories(out);
    std::ofstream(dir_ / "entries.src") << source;
    const std::string tic = "tic -x -o '" + out.string() + "' '" + (dir_ / "entries.src").string() + "' 2>/dev/null";
    if (std::system(tic.c_str()) != 0) ADD_FAILURE() << "tic (ncurses-bin) cannot compile " << source;
    return out;
  }

  fs::path dir_;
};

TEST_F(CompiledEntries, TheFlagIsReadWhereTheLibraryFindsTheEntry) {
  const fs::path first = Compile("first", "qn-test-bce|erases in colour,\n\tbce, cols#80, lines#25,\n"
                                          "qn-test-plain|erases in the default colours,\n\tcols#80, lines#25,\n"
                                          // Numbers past 32767 need the 32-bit format.
                                          "qn-test-direct|direct colour,\n\tbce, colors#0x1000000, cols#80,\n");
  // The same names elsewhere saying the opposite: only the first entry found counts.
  const fs::path later = Compile("later", "qn-test-bce|found later,\n\tcols#80,\n"
                                          "qn-test-plain|found later,\n\tbce,\n"
                                          "qn-test-later|found in TERMINFO_DIRS only,\n\tbce,\n");
  const ScopedEnv terminfo("TERMINFO", first.string());
  const ScopedEnv dirs("TERMINFO_DIRS", later.string() + "::");
  for (const char* term : {"qn-test-bce", "qn-test-plain", "qn-test-direct", "qn-test-later", "qn-test-missing"}) {
    SCOPED_TRACE(term);
    EXPECT_EQ(TerminfoBackColourErase(term), LibraryBce(term));
  }
  EXPECT_EQ(TerminfoBackColourErase("qn-test-bce"), TerminfoBce(true));
  EXPECT_EQ(TerminfoBackColourErase("qn-test-plain"), TerminfoBce(false));
  EXPECT_EQ(TerminfoBackColourErase("qn-test-direct"), TerminfoBce(true));
  EXPECT_EQ(TerminfoBackColourErase("qn-test-later"), TerminfoBce(true));
  EXPECT_EQ(TerminfoBackColourErase("qn-test-missing"), std::nullopt);
  // Names that would leave the folder are no terminal's.
  for (const char* term : {"", ".", "..", "../first/q/qn-test-bce", "q/qn-test-bce"}) {
    EXPECT_EQ(TerminfoBackColourErase(term), std::nullopt) << term;
  }
}

TEST_F(CompiledEntries, EntriesFiledUnderTheLettersHexCodeAreFoundToo) {
  const fs::path dir = Compile("byletter", "qn-test-hex|filed by hex code,\n\tbce,\n");
  fs::create_directories(dir / "71");
  fs::rename(dir / "q" / "qn-test-hex", dir / "71" / "qn-test-hex");
  const ScopedEnv terminfo("TERMINFO", dir.string());
  EXPECT_EQ(TerminfoBackColourErase("qn-test-hex"), TerminfoBce(true));
}

TEST(TerminfoTest, BytesThatAreNoEntryGiveNoAnswer) {
  const std::string bce(1, '\1');
  // Header: magic 0432, 2 bytes of names, 29 flags, no numbers or strings.
  const std::string header = std::string("\x1a\x01\x02\x00\x1d\x00", 6) + std::string(6, '\0');
  const std::string entry = header + "x" + std::string(1, '\0') + std::string(28, '\0') + bce;
  EXPECT_EQ(BceOfCompiledEntry(entry), TerminfoBce(true));
  EXPECT_EQ(BceOfCompiledEntry(entry.substr(0, entry.size() - 1)), std::nullopt);  // cut short
  EXPECT_EQ(BceOfCompiledEntry("\x1b[2J not an entry"), std::nullopt);
  EXPECT_EQ(BceOfCompiledEntry(""), std::nullopt);
  std::string cancelled = entry;
  cancelled.back() = static_cast<char>(-2);
  EXPECT_EQ(BceOfCompiledEntry(cancelled), TerminfoBce(false));
  // Fewer flags than bce's place: the entry has no bce.
  std::string fewer = header + "x" + std::string(1, '\0') + std::string(10, '\0');
  fewer[4] = 10;
  EXPECT_EQ(BceOfCompiledEntry(fewer), TerminfoBce(false));
}

// Every entry installed on this system, read both ways.
TEST(TerminfoTest, EveryInstalledEntryReadsAsTheLibraryReadsIt) {
  int compared = 0;
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code none;
    for (const auto& letter : fs::directory_iterator(root, none)) {
      for (const auto& file : fs::directory_iterator(letter.path(), none)) {
        const std::string term = file.path().filename().string();
        // The library refuses generic and hard-copy entries (dumb, unknown ...), none of
        // which erases in colour.
        EXPECT_EQ(TerminfoBackColourErase(term), LibraryBce(term).value_or(false)) << term;
        ++compared;
      }
    }
  }
  if (compared == 0) GTEST_SKIP() << "no terminfo entries installed";
  EXPECT_EQ(TerminfoBackColourErase("xterm"), LibraryBce("xterm"));
}

}  // namespace
}  // namespace qn
