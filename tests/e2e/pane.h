// For the end-to-end runs in tmux: reading the pane back as cells, text and PC colours,
// and what the shell sees once QNUTILS has ended.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen_pictures.h"
#include "tmux_session.h"

namespace qn::e2e {

inline const PaneCell& At(const std::vector<PaneRow>& rows, int col, int row) {
  static const PaneCell none{"?", -2, -2};
  if (row < 1 || row > static_cast<int>(rows.size())) return none;
  const PaneRow& r = rows[row - 1];
  return col >= 1 && col <= static_cast<int>(r.size()) ? r[col - 1] : none;
}

inline std::string RowText(const std::vector<PaneRow>& rows, int row, int left, int right) {
  std::string s;
  for (int c = left; c <= right; ++c) s += At(rows, c, row).glyph;
  return s;
}

using testing_support::Inside;
using testing_support::Region;
using testing_support::RowOf;
using testing_support::WithFrame;

// The text of a region of the pane, a row a line.
inline std::vector<std::string> RegionRows(const std::vector<PaneRow>& rows, const Region& r) {
  std::vector<std::string> text;
  for (int row = r.top; row <= r.bottom; ++row) text.push_back(RowText(rows, row, r.left, r.right));
  return text;
}

// Waits until the region of the pane shows the picture (testing_support::PictureRows); on
// a timeout fails, saying how long it waited, with the picture it showed last against the
// one expected. The failure is fatal: call it inside ASSERT_NO_FATAL_FAILURE, so that the
// test ends at once rather than wait out each later step.
inline void WaitForPicture(TmuxSession& t, std::string_view what, const Region& r, std::string_view picture,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  if (::testing::Test::HasFatalFailure()) return;
  const std::vector<std::string> expected = testing_support::PictureRows(picture);
  std::vector<std::string> shown;
  const bool same = t.WaitFor(what, [&] {
    shown = RegionRows(t.Cells(), r);
    return static_cast<bool>(testing_support::SamePicture(what, r, expected, shown));
  }, timeout);
  if (!same)
    FAIL() << "waited " << timeout.count() / 1000.0 << " s for "
           << testing_support::SamePicture(what, r, expected, shown).message();
}
// The same for the part of a screen family's picture (screen_pictures.h) in `part`: the
// unit test's literal, compared where the end-to-end test drives the screen.
inline void WaitForPicture(TmuxSession& t, const testing_support::Picture& p, const Region& part) {
  WaitForPicture(t, p.what, part, testing_support::PartOf(p, part));
}
inline void WaitForPicture(TmuxSession& t, const testing_support::Picture& p) { WaitForPicture(t, p, p.region); }

// The PC attribute byte of a cell: ANSI colour indices count red as 1 and blue as 4, the
// PC the other way round. A cell in the terminal's default colours reads as 0x07.
inline int PcAttr(const PaneCell& cell) {
  const auto pc = [](int ansi, int otherwise) {
    if (ansi < 0) return otherwise;
    return (ansi & 0x0A) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
  };
  return (pc(cell.bg, 0) << 4) | pc(cell.fg, 7);
}

inline int PcAttrAt(const std::vector<PaneRow>& rows, int col, int row) { return PcAttr(At(rows, col, row)); }

// The tmux keys that pick item n of a menu wherever its bar stands: Home, Down n-1 times, Enter.
inline std::string Item(int n) {
  std::string keys = "Home";
  for (int i = 1; i < n; ++i) keys += " Down";
  return keys + " Enter";
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A shell command that runs QNUTILS in the session's directory (`prefix`, e.g. AtFixedTime,
// goes in front of it; `args`, shell words, after it), leaving its process id in qn.pid;
// once it has ended, its exit code in exit.txt and the terminal's modes in stty.txt, while
// the pane stays open.
inline std::string ProgramThenShell(const std::string& prefix = "", const std::string& args = "") {
  return prefix + "/bin/sh -c 'echo $$ > qn.pid; exec \"$0\" " + args + "' " QNUTILS_BIN
                  "; echo \"exit=$?\" > exit.tmp; stty -a > stty.txt; mv exit.tmp exit.txt; exec sleep 60";
}

// Whether the pane's text shows `needle` now.
inline bool TextHas(TmuxSession& t, const std::string& needle) { return t.Text().find(needle) != std::string::npos; }

// Whether the pane, with wrapped lines joined, shows `text` within a few seconds.
inline ::testing::AssertionResult HasLine(TmuxSession& t, const std::string& text) {
  return t.WaitFor("the line \"" + text + "\" (wrapped lines joined)",
                   [&] { return t.JoinedText().find(text) != std::string::npos; });
}

inline int ProgramPid(TmuxSession& t) {
  const std::string file = t.dir() + "/qn.pid";
  EXPECT_TRUE(t.WaitFor("the program's process id in qn.pid", [&] { return !ReadFile(file).empty(); }));
  return std::atoi(ReadFile(file).c_str());
}

// The program ended with `exitCode`, and the terminal is as the shell needs it: main screen,
// cursor shown, line wrap on, line editing and echo on.
inline void ExpectEndedAndRestored(TmuxSession& t, int exitCode) {
  const std::string exitFile = t.dir() + "/exit.txt";
  ASSERT_TRUE(t.WaitFor("the program's end (exit.txt)", [&] { return std::filesystem::exists(exitFile); }));
  EXPECT_EQ(ReadFile(exitFile), "exit=" + std::to_string(exitCode) + "\n");
  EXPECT_EQ(t.Format("#{alternate_on}|#{cursor_flag}|#{wrap_flag}"), "0|1|1\n");
  const std::string stty = ReadFile(t.dir() + "/stty.txt");
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
}

}  // namespace qn::e2e
