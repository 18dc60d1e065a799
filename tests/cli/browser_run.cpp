#include "browser_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <system_error>

#include "qnutils_process.h"
#include "spawn_program.h"

namespace qn::cli_test {
namespace fs = std::filesystem;
namespace {

// The first of these programs on PATH; empty when there is none.
fs::path FindOnPath(std::initializer_list<const char*> names) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    for (const char* name : names) {
      const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

// Runs `argv` (argv[0] a path) with nothing on standard input, its output and errors into
// the files `out` and `err`, and the "NAME=value" assignments of `env` in its environment.
// Whether it exited with 0.
bool RunToFiles(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err,
                const std::vector<std::string>& env = {}) {
  const pid_t pid = test::Spawn(argv, env,
                                test::SpawnFiles()
                                    .Open(1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                    .Open(2, err, O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                    .Open(0, "/dev/null", O_RDONLY));
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The browser's own account of its version, asked once.
const std::string& BrowserVersion(const fs::path& browser, const fs::path& work) {
  static const std::string version = [&] {
    RunToFiles({browser.string(), "--version"}, work / "version.out", work / "version.err");
    return Slurp(work / "version.out");
  }();
  return version;
}

void WriteWhole(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

fs::path FindBrowser() { return FindOnPath({"chromium", "chromium-browser"}); }

BrowserRun RunBrowser(const fs::path& browser, const fs::path& work, const std::vector<std::string>& options,
                      const fs::path& page, const fs::path& shot, const fs::path& records) {
  // All a run's result depends on, in full: a record is used only when this matches it.
  std::string key = "browser " + browser.string() + "\n" + BrowserVersion(browser, work);
  for (const std::string& option : options) key += option + "\n";
  key += shot.empty() ? "no picture\n" : "picture\n";
  key += Slurp(page);
  const fs::path record = records / std::to_string(std::hash<std::string>{}(key));
  const char* all = std::getenv("QN_TEST_ALL");
  if ((all == nullptr || std::string(all) != "1") && Slurp(record / "key") == key) {
    std::error_code ec;
    if (shot.empty() || fs::copy_file(record / "shot.png", shot, fs::copy_options::overwrite_existing, ec))
      return {true, Slurp(record / "out"), Slurp(record / "err")};
  }

  static int runs = 0;
  const fs::path profile = work / ("profile" + std::to_string(++runs));
  fs::create_directories(profile);
  std::vector<std::string> argv = {FindOnPath({"timeout"}).string(), "--kill-after=10", "60", browser.string(), "--headless",
                                   "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update",
                                   "--disable-sync", "--user-data-dir=" + profile.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  if (!shot.empty()) argv.push_back("--screenshot=" + shot.string());
  argv.push_back("file://" + page.string());
  const fs::path out = work / "browser.out", err = work / "browser.err";
  BrowserRun run;
  run.ok = RunToFiles(argv, out, err,
                      {"HOME=" + profile.string(), "XDG_CONFIG_HOME=" + (profile / "config").string(),
                       "XDG_CACHE_HOME=" + (profile / "cache").string()});
  run.out = Slurp(out);
  run.err = Slurp(err);

  // Kept only when the browser did all it was asked; written whole, then put in place, so a
  // run stopped half-way leaves no record that looks whole.
  if (run.ok && (shot.empty() || fs::exists(shot))) {
    std::error_code ec;
    const fs::path partial = record.string() + ".partial." + std::to_string(::getpid());
    fs::remove_all(partial, ec);
    fs::create_directories(partial, ec);
    WriteWhole(partial / "out", run.out);
    WriteWhole(partial / "err", run.err);
    if (!shot.empty()) fs::copy_file(shot, partial / "shot.png", ec);
    WriteWhole(partial / "key", key);  // last: a record without its key is never used
    fs::remove_all(record, ec);
    fs::rename(partial, record, ec);
    fs::remove_all(partial, ec);
  }
  return run;
}

}  // namespace qn::cli_test
