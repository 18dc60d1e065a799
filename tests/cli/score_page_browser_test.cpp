// The web score page of a game with hostile names, loaded by a real browser (headless
// Chromium): the names must reach the page's DOM as text and nothing else, and the page
// must render. Skipped where no Chromium is installed (scripts/deps.sh --tests installs it).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser_run.h"
#include "game_files.h"
#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

using namespace expected;

const std::filesystem::path kRecords = QN_BROWSER_RECORDS;

// How the DOM serialiser writes a text node: & < > and the no-break space as references.
std::string AsDomText(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8.compare(i, 2, "\xC2\xA0") == 0) {
      out += "&nbsp;";
      ++i;
    } else if (utf8[i] == '&') {
      out += "&amp;";
    } else if (utf8[i] == '<') {
      out += "&lt;";
    } else if (utf8[i] == '>') {
      out += "&gt;";
    } else {
      out += utf8[i];
    }
  }
  return out;
}

uint32_t Big32(const std::string& s, std::size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3]));
}

uint32_t Crc32(const std::string& s, std::size_t at, std::size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = at; i < at + n; ++i) {
    crc ^= static_cast<uint8_t>(s[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose chunks are whole and check out, from IHDR to IEND: its width and height,
// and the bytes of its image data; nothing when it is not one.
struct Png {
  uint32_t width = 0, height = 0;
  std::size_t imageBytes = 0;
};
std::optional<Png> ReadPng(const std::string& file) {
  if (file.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return std::nullopt;
  Png png;
  bool ended = false;
  for (std::size_t at = 8; !ended;) {
    if (at + 12 > file.size()) return std::nullopt;
    const uint32_t length = Big32(file, at);
    if (length > file.size() - at - 12) return std::nullopt;
    const std::string type = file.substr(at + 4, 4);
    if (Crc32(file, at + 4, length + 4) != Big32(file, at + 8 + length)) return std::nullopt;
    if (type == "IHDR") {
      png.width = Big32(file, at + 8);
      png.height = Big32(file, at + 12);
    } else if (type == "IDAT") {
      png.imageBytes += length;
    }
    ended = type == "IEND";
    at += 12 + length;
  }
  return png;
}

struct Name {
  std::string stored;  // CP437
  std::string shown;   // UTF-8
};

const std::vector<std::pair<Name, Name>> kHostile = {  // empire, ruler
    {{"<script>alert(1)</script>", "<script>alert(1)</script>"},
     {"\"><img src=x onerror=alert(1)>", "\"><img src=x onerror=alert(1)>"}},
    {{"javascript:alert(1)", "javascript:alert(1)"}, {"'><svg onload=alert(1)>", "'><svg onload=alert(1)>"}},
    {{"&amp; &lt;b&gt; & \"quoted\"", "&amp; &lt;b&gt; & \"quoted\""}, {"</td></table><!--", "</td></table><!--"}},
    {{"Caf\x82 \x81" "ber \xB0\xDB\xFF", "Café über ░█\u00A0"},
     {std::string("A\x1B[5mB\x07\0C", 9), "A [5mB  C"}},
};

// The standings page of that game and one browser run on it, which dumps the DOM and takes
// a picture: made once for both tests, a browser run being the slow part of either.
struct Standings {
  GameDir game;
  Result bulletin;
  std::filesystem::path page, shot;
  BrowserRun run;
  std::filesystem::path work() const { return game.path().parent_path(); }
};

const Standings& LoadedStandings(const std::filesystem::path& browser) {
  static const std::unique_ptr<Standings> loaded = [&] {
    auto s = std::make_unique<Standings>();
    Bytes empires = NewEmpiresFile(5, 2, 10);
    char slot = 'B';
    int32_t score = 900;
    for (const auto& [empire, ruler] : kHostile) {
      Put32(empires, Slot(slot) + 62, slot - 'A');
      PutCounted(empires, Slot(slot), ruler.stored);
      PutCounted(empires, Slot(slot) + 31, empire.stored);
      Put32(empires, Slot(slot) + 305, score);
      ++slot;
      score -= 200;
    }
    s->game.Write("QN6REG.DAT", DefaultNamesFile());
    s->game.Write("EMPIRES.QN", empires);
    s->game.Write("GAMESET.QN", NewGamesetFile(1000));
    s->page = s->work() / "standings.html";
    s->shot = s->work() / "standings.png";
    s->bulletin = s->game.Run({"bulletin", "--html", "-o", s->page.string()});
    if (s->bulletin.exitCode == 0)
      s->run = RunBrowser(browser, s->work(), {"--dump-dom", "--window-size=1024,768"}, s->page, s->shot, kRecords);
    return s;
  }();
  return *loaded;
}

class ScorePageInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_ = FindBrowser();
    if (browser_.empty()) GTEST_SKIP() << "no Chromium installed (scripts/deps.sh --tests installs it)";
    standings_ = &LoadedStandings(browser_);
    ASSERT_EQ(standings_->bulletin.exitCode, 0) << standings_->bulletin.err;
    ASSERT_TRUE(standings_->run.ok) << standings_->run.err;
  }

  std::filesystem::path browser_;
  const Standings* standings_ = nullptr;
};

TEST_F(ScorePageInBrowser, NamesReachTheDomAsTextOnly) {
  const std::string& dom = standings_->run.out;
  ASSERT_NE(dom.find("</html>"), std::string::npos) << dom;

  // Nothing but the page's own elements: the browser made no element out of a name.
  for (const char* tag : {"<script", "<img", "<iframe", "<object", "<a ", "<svg onload", "<!--"})
    EXPECT_EQ(dom.find(tag), std::string::npos) << tag;
  const auto count = [&](const std::string& s) {
    std::size_t n = 0;
    for (std::size_t at = dom.find(s); at != std::string::npos; at = dom.find(s, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<tr>"), 1 + kHostile.size());  // the heading and the players
  EXPECT_EQ(count("<td "), 6 * kHostile.size());
  EXPECT_EQ(count("<svg "), 1u);
  EXPECT_EQ(count("<rect "), kHostile.size());

  // Each name is the whole text of its own cell and of its bar's label.
  int rank = 1;
  for (const auto& [empire, ruler] : kHostile) {
    SCOPED_TRACE(empire.shown);
    EXPECT_NE(dom.find("<td class=\"empire name\" data-label=\"Empire\">" + AsDomText(empire.shown) + "</td>"),
              std::string::npos);
    EXPECT_NE(dom.find("<td class=\"ruler name\" data-label=\"Ruler\">" + AsDomText(ruler.shown) + "</td>"),
              std::string::npos);
    EXPECT_NE(dom.find(">" + std::to_string(rank++) + ". " + AsDomText(empire.shown) + "</text>"), std::string::npos);
  }
}

TEST_F(ScorePageInBrowser, RendersAPicture) {
  const std::filesystem::path work = standings_->work(), shot = standings_->shot;
  // Should a browser take no picture in a run that also dumps the DOM, the picture gets a
  // run of its own.
  if (!std::filesystem::exists(shot)) {
    const BrowserRun run = RunBrowser(browser_, work, {"--window-size=1024,768"}, standings_->page, shot, kRecords);
    ASSERT_TRUE(run.ok) << run.err;
  }
  const std::filesystem::path blankPage = work / "blank.html", blankShot = work / "blank.png";
  std::ofstream(blankPage) << "<!DOCTYPE html><html><body style=\"background:#000\"></body></html>\n";
  const BrowserRun blank = RunBrowser(browser_, work, {"--window-size=1024,768"}, blankPage, blankShot, kRecords);
  ASSERT_TRUE(blank.ok) << blank.err;

  const auto png = ReadPng(Slurp(shot));
  const auto empty = ReadPng(Slurp(blankShot));
  ASSERT_TRUE(png.has_value());
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(png->width, 1024u);
  EXPECT_EQ(png->height, 768u);
  // Text, table and bars compress far worse than a page of one colour.
  EXPECT_GT(png->imageBytes, 5 * empty->imageBytes) << png->imageBytes << " vs " << empty->imageBytes;
}

}  // namespace
}  // namespace qn::cli_test
