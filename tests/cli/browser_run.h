// Headless Chromium on one page of ours: its DOM and a picture of it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qn::cli_test {

// The first chromium or chromium-browser on PATH; empty when there is none.
std::filesystem::path FindBrowser();

// Standard output (the DOM, when asked for), standard error, and whether it exited with 0.
struct BrowserRun {
  bool ok = false;
  std::string out, err;
};

// One run on `page`, in a profile and home of its own under `work`, ended (with everything
// it started) if it has not finished within a minute. `options` name no file; a non-empty
// `shot` asks for a picture there.
//
// A browser shows the same page bytes the same way, so a run like one that passed before
// (same browser and version, options and page) is not made again: its DOM and picture come
// from the record kept in `records` (about three seconds of processor time saved each, and
// a change to the programs seldom changes the page). QN_TEST_ALL=1 runs the browser anyway.
BrowserRun RunBrowser(const std::filesystem::path& browser, const std::filesystem::path& work,
                      const std::vector<std::string>& options, const std::filesystem::path& page,
                      const std::filesystem::path& shot, const std::filesystem::path& records);

}  // namespace qn::cli_test
