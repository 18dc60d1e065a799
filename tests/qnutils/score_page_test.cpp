// The web score page, read back with a strict parser: every name must come out as the
// text it is, and nothing in the page may come from a name but text.
#include "cli/score_page.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace qn {
namespace {

// An element of the page, or a text node (empty tag) with its references decoded.
struct Node {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::vector<Node> children;
  std::string text;

  std::string Text() const {
    std::string all = text;
    for (const Node& c : children) all += c.Text();
    return all;
  }
  bool HasClass(const std::string& name) const {
    const auto it = attributes.find("class");
    if (it == attributes.end()) return false;
    const std::string padded = " " + it->second + " ";
    return padded.find(" " + name + " ") != std::string::npos;
  }
  void FindAll(const std::string& want, std::vector<const Node*>& found) const {
    if (tag == want) found.push_back(this);
    for (const Node& c : children) c.FindAll(want, found);
  }
  std::vector<const Node*> All(const std::string& want) const {
    std::vector<const Node*> found;
    FindAll(want, found);
    return found;
  }
};

// Takes exactly the HTML the page is meant to be written in and nothing looser: lower-case
// tags closed in order (SVG attribute names in camel case), double-quoted attributes, only the five references the page uses,
// no bare '<', '>' or '&' in text, <style> as raw text, <meta> as the one void element.
class StrictParser {
 public:
  explicit StrictParser(std::string_view page) : in_(page) {}

  Node Document() {
    Expect("<!DOCTYPE html>");
    Node root;
    root.tag = "#document";
    Children(root);
    if (pos_ != in_.size()) Fail("text after the document");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error(why + " at " + std::to_string(pos_) + ": " + std::string(in_.substr(pos_, 40)));
  }
  bool At(std::string_view s) const { return in_.substr(pos_, s.size()) == s; }
  void Expect(std::string_view s) {
    if (!At(s)) Fail("expected " + std::string(s));
    pos_ += s.size();
  }
  static bool NameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'; }
  std::string Name() {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && NameChar(in_[pos_])) ++pos_;
    if (pos_ == start) Fail("expected a name");
    return std::string(in_.substr(start, pos_ - start));
  }
  // Text up to `end`, with its references decoded.
  std::string Decoded(char end) {
    static const std::pair<std::string_view, char> kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    while (pos_ < in_.size() && in_[pos_] != end) {
      const char c = in_[pos_];
      if (c == '<' || c == '>') Fail("bare character");
      if (c != '&') {
        out += c;
        ++pos_;
        continue;
      }
      bool known = false;
      for (const auto& [ref, ch] : kReferences)
        if (At(ref)) {
          out += ch;
          pos_ += ref.size();
          known = true;
          break;
        }
      if (!known) Fail("unknown reference");
    }
    return out;
  }
  void Children(Node& parent) {
    while (pos_ < in_.size() && !At("</")) {
      if (At("<")) {
        parent.children.push_back(Element());
      } else {
        Node text;
        text.text = Decoded('<');
        parent.children.push_back(text);
      }
    }
  }
  Node Element() {
    Expect("<");
    Node e;
    e.tag = Name();
    while (At(" ")) {
      ++pos_;
      const std::string name = Name();
      if (e.attributes.count(name) != 0) Fail("attribute twice");
      Expect("=\"");
      e.attributes[name] = Decoded('"');
      Expect("\"");
    }
    if (At("/>")) {
      pos_ += 2;
      return e;
    }
    Expect(">");
    if (e.tag == "meta") return e;
    if (e.tag == "style") {
      const std::size_t end = in_.find("</style>", pos_);
      if (end == std::string_view::npos) Fail("unclosed style");
      e.text = std::string(in_.substr(pos_, end - pos_));
      pos_ = end;
    } else {
      Children(e);
    }
    Expect("</" + e.tag + ">");
    return e;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
};

// Every element the page is built of: nothing that runs, loads, links or embeds.
const std::set<std::string> kPageElements = {"#document", "", "html", "head", "meta", "title", "style", "body",
                                             "main", "h1", "h2", "p", "table", "thead", "tbody", "tr", "th",
                                             "td", "svg", "g", "text", "rect", "line", "footer", "time"};

void ExpectOnlyPageMarkup(const Node& n) {
  EXPECT_EQ(kPageElements.count(n.tag), 1u) << "<" << n.tag << ">";
  for (const auto& [name, value] : n.attributes) {
    EXPECT_FALSE(name.starts_with("on") || name == "href" || name == "src" || name == "style") << name;
    EXPECT_EQ(value.find("://"), std::string::npos) << name << "=" << value;
  }
  for (const Node& c : n.children) ExpectOnlyPageMarkup(c);
}

struct Entry {
  std::string empire, ruler;  // as stored, CP437
  int32_t score = 0;
};

EmpireTable Game(const std::vector<Entry>& entries) {
  EmpireTable table{};
  for (EmpireRecord& e : table.slots) e.Set(EmpireRecord::kPlayerId, -1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EmpireRecord& e = table.slots[i];
    e.Set(EmpireRecord::kPlayerId, static_cast<int32_t>(i + 1));
    e.Set(EmpireRecord::kEmpireName, entries[i].empire);
    e.Set(EmpireRecord::kUserName, entries[i].ruler);
    e.Set(EmpireRecord::kScore, entries[i].score);
    e.Set(EmpireRecord::kPopulation, static_cast<int32_t>(100 + i));
    e.Set(EmpireRecord::Territory('A'), 3);
    e.Set(EmpireRecord::Territory('F'), static_cast<int32_t>(i));
  }
  return table;
}

const DateTime kMade{1996, 3, 1, 6, 0, 0, 0};

Node Parsed(const std::string& page) {
  try {
    return StrictParser(page).Document();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    return {};
  }
}

// The text of each body row's cells, row by row.
std::vector<std::vector<std::string>> Rows(const Node& page) {
  std::vector<std::vector<std::string>> rows;
  for (const Node* body : page.All("tbody"))
    for (const Node* tr : body->All("tr")) {
      rows.emplace_back();
      for (const Node* td : tr->All("td")) rows.back().push_back(td->Text());
    }
  return rows;
}

TEST(ScorePage, HostileNamesShowAsTheirTextAndNothingMore) {
  struct Case {
    std::string stored;  // CP437, at most 30 bytes
    std::string shown;   // UTF-8
  };
  const std::vector<Case> cases = {
      {"<script>alert(1)</script>", "<script>alert(1)</script>"},
      {"\"><img src=x onerror=alert(1)>", "\"><img src=x onerror=alert(1)>"},
      {"'><svg onload=alert(1)>", "'><svg onload=alert(1)>"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"&amp; &lt;b&gt; &#60;i&#62; &", "&amp; &lt;b&gt; &#60;i&#62; &"},
      {"</td></tr></table><!--", "</td></tr></table><!--"},
      {"</style></svg><style>*{}", "</style></svg><style>*{}"},
      {"it's \"quoted\"", "it's \"quoted\""},
      {"Caf\x82 \x81" "ber \xB0\xDB\xFF", "Café über ░█\u00A0"},
      {std::string("A\x1B[5mB\x07\0C\x7F", 10), "A [5mB  C "},
      {"  two  spaces  ", "  two  spaces  "},
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < cases.size(); ++i)  // each name as an empire and, shifted, as a ruler
    entries.push_back({cases[i].stored, cases[(i + 1) % cases.size()].stored, static_cast<int32_t>(1000 - i)});
  const EmpireTable table = Game(entries);
  const Node page = Parsed(ScorePage(Standings(table), kMade));
  ExpectOnlyPageMarkup(page);

  const auto rows = Rows(page);
  ASSERT_EQ(rows.size(), cases.size());
  const auto chart = page.All("text");
  ASSERT_EQ(chart.size(), 2 * cases.size());  // name and score for every bar
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(rows[i].size(), 6u);
    EXPECT_EQ(rows[i][1], cases[i].shown);
    EXPECT_EQ(rows[i][2], cases[(i + 1) % cases.size()].shown);
    EXPECT_EQ(chart[2 * i]->Text(), std::to_string(i + 1) + ". " + cases[i].shown);
  }
  // The style sheet is the page's own and loads nothing.
  const auto styles = page.All("style");
  ASSERT_EQ(styles.size(), 1u);
  for (const char* loads : {"url(", "@import", "://", "expression("})
    EXPECT_EQ(styles[0]->text.find(loads), std::string::npos) << loads;
}

TEST(ScorePage, RanksScoresAndChartFollowTheStandings) {
  const EmpireTable table = Game({{"Low", "a", -50}, {"Tied one", "b", 300}, {"Top", "c", 900},
                                  {"Tied two", "d", 300}, {"Nil", "e", 0}});
  const Node page = Parsed(ScorePage(Standings(table), kMade));
  const std::vector<std::vector<std::string>> expected = {
      {"1", "Top", "c", "900", "102", "5"},   {"2", "Tied one", "b", "300", "101", "4"},
      {"2", "Tied two", "d", "300", "103", "6"}, {"4", "Nil", "e", "0", "104", "7"},
      {"5", "Low", "a", "-50", "100", "3"}};
  EXPECT_EQ(Rows(page), expected);

  // Bars start at the zero axis: longer for a higher score, and left of it for a negative one.
  const auto axis = page.All("line");
  ASSERT_EQ(axis.size(), 1u);
  const double zero = std::stod(axis[0]->attributes.at("x1"));
  const auto bars = page.All("rect");
  ASSERT_EQ(bars.size(), 5u);
  const auto x = [&](std::size_t i) { return std::stod(bars[i]->attributes.at("x")); };
  const auto width = [&](std::size_t i) { return std::stod(bars[i]->attributes.at("width")); };
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(x(i), zero, 0.1) << i;
  EXPECT_GT(width(0), width(1));
  EXPECT_NEAR(width(1), width(2), 0.1);
  EXPECT_NEAR(width(0) / width(1), 3.0, 0.01);
  EXPECT_TRUE(bars[4]->HasClass("below"));
  EXPECT_NEAR(x(4) + width(4), zero, 0.1);
  EXPECT_NEAR(width(0) / width(4), 900.0 / 50.0, 0.2);
  EXPECT_FALSE(bars[0]->HasClass("below"));

  const auto footer = page.All("footer");
  ASSERT_EQ(footer.size(), 1u);
  EXPECT_EQ(footer[0]->Text(), "Made 1 March 1996, 06:00 by QNUTILS.");
  EXPECT_EQ(page.All("time")[0]->attributes.at("datetime"), "1996-03-01T06:00:00");
}

// The page is read far from the machine that made it: its time names its zone.
TEST(ScorePage, TheFooterTimeNamesItsZone) {
  const struct {
    int16_t offset;
    const char* text;
    const char* datetime;
  } cases[] = {{0, "Made 1 March 1996, 06:00 UTC by QNUTILS.", "1996-03-01T06:00:00Z"},
               {60, "Made 1 March 1996, 06:00 UTC+01:00 by QNUTILS.", "1996-03-01T06:00:00+01:00"},
               {-330, "Made 1 March 1996, 06:00 UTC-05:30 by QNUTILS.", "1996-03-01T06:00:00-05:30"}};
  for (const auto& c : cases) {
    DateTime made = kMade;
    made.zoneKnown = true;
    made.utcOffsetMinutes = c.offset;
    const Node page = Parsed(ScorePage(Standings(Game({{"Alpha", "Ann", 10}})), made));
    EXPECT_EQ(page.All("footer")[0]->Text(), c.text);
    EXPECT_EQ(page.All("time")[0]->attributes.at("datetime"), c.datetime);
  }
}

TEST(ScorePage, AGameWithoutPlayersSaysSo) {
  // A new game: the computer empire alone, which is no player.
  EmpireTable table = Game({{"The First Colony", "$COMPUTER$", 0}});
  table.slots[0].Set(EmpireRecord::kPlayerId, 0);
  const Node page = Parsed(ScorePage(Standings(table), kMade));
  const auto p = page.All("p");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]->Text(), "No player is in the game yet.");
  EXPECT_TRUE(page.All("table").empty());
  EXPECT_TRUE(page.All("svg").empty());
}

}  // namespace
}  // namespace qn
