#include "cli/score_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "platform/cp437.h"

namespace qn {

namespace {

constexpr std::string_view kTitle = "Quenlor 6 Empire Standings";

// The game's screen colours (the PC's 16-colour text palette): blue windows with bright
// blue frames, the magenta empire list, a grey highlight bar, cyan and red for the bars.
// The table turns into one card per empire where a phone has no room for six columns.
constexpr std::string_view kStyle = R"(
html { background: #000000; color: #FFFFFF; }
body { margin: 0; padding: 1rem; font: 16px/1.4 "DejaVu Sans Mono", "Lucida Console", Consolas, monospace; }
main { max-width: 56rem; margin: 0 auto; background: #0000AA; border: 4px double #5555FF; padding: 0.5rem 1rem 1rem; }
h1 { margin: 0.25rem 0 1rem; text-align: center; font-size: 1.4rem; color: #FFFF55; }
h2 { margin: 1rem 0 0.5rem; font-size: 1.1rem; color: #55FFFF; }
table { width: 100%; border-collapse: collapse; background: #AA00AA; border: 2px solid #FF55FF; }
th { background: #AAAAAA; color: #000000; text-align: left; padding: 0.2rem 0.5rem; }
td { padding: 0.2rem 0.5rem; border-top: 1px solid #FF55FF; }
.number { text-align: right; font-variant-numeric: tabular-nums; }
td.rank { color: #55FFFF; font-weight: bold; }
td.empire { color: #FFFFFF; font-weight: bold; }
td.ruler { color: #FFFF55; }
.name { white-space: pre-wrap; overflow-wrap: anywhere; }
.none { padding: 0.5rem; background: #AA00AA; }
svg { display: block; width: 100%; height: auto; background: #000000; border: 2px solid #5555FF; }
svg text { fill: #FFFFFF; font-size: 14px; white-space: pre; }
svg .score { fill: #55FFFF; }
svg .bar { fill: #00AAAA; }
svg .bar.below { fill: #FF5555; }
svg .axis { stroke: #AAAAAA; stroke-width: 1; }
footer { max-width: 56rem; margin: 0.5rem auto 0; color: #AAAAAA; font-size: 0.85rem; text-align: center; }
@media (max-width: 40rem) {
  body { padding: 0.25rem; }
  main { padding: 0.25rem 0.5rem 0.5rem; }
  thead { display: none; }
  table, tbody, tr, td { display: block; }
  tr { border-top: 2px solid #FF55FF; padding: 0.25rem 0; }
  td { border: 0; padding: 0.05rem 0.5rem; text-align: left; }
  td::before { content: attr(data-label) ": "; color: #FF55FF; font-weight: normal; }
  .number { text-align: left; }
}
)";

struct PageColumn {
  std::string_view heading;
  std::string_view cellClass;
};
constexpr std::array<PageColumn, 6> kColumns = {{
    {"Rank", "rank number"},
    {"Empire", "empire name"},
    {"Ruler", "ruler name"},
    {"Score", "score number"},
    {"Population", "population number"},
    {"Territories", "territories number"},
}};

// A stored name as the page shows it: control bytes as spaces, CP437 as UTF-8, escaped.
std::string NameText(const EmpireRecord& e, TextField field) {
  return HtmlEscaped(Cp437TextToUtf8(PrintableName(e.Get(field))));
}

std::string Row(const Standing& s) {
  const EmpireRecord& e = *s.empire;
  const std::array<std::string, 6> cells = {
      std::to_string(s.rank),
      NameText(e, EmpireRecord::kEmpireName),
      NameText(e, EmpireRecord::kUserName),
      std::to_string(e.Get(EmpireRecord::kScore)),
      std::to_string(e.Get(EmpireRecord::kPopulation)),
      std::to_string(s.territories),
  };
  std::string row = "<tr>";
  for (std::size_t i = 0; i < cells.size(); ++i)
    row += "<td class=\"" + std::string(kColumns[i].cellClass) + "\" data-label=\"" +
           std::string(kColumns[i].heading) + "\">" + cells[i] + "</td>";
  return row + "</tr>\n";
}

std::string Table(const std::vector<Standing>& standings) {
  std::string t = "<table>\n<thead><tr>";
  for (const PageColumn& c : kColumns) t += "<th scope=\"col\">" + std::string(c.heading) + "</th>";
  t += "</tr></thead>\n<tbody>\n";
  for (const Standing& s : standings) t += Row(s);
  return t + "</tbody>\n</table>\n";
}

// A coordinate of the chart, to a tenth, with a decimal point whatever the locale.
std::string Px(double v) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1).ptr;
  return std::string(buf, end);
}

// One bar per empire in ranked order, each under a line with its rank, name and score.
// Bars start at zero, so a negative score reaches left of the axis.
std::string Chart(const std::vector<Standing>& standings) {
  constexpr int kChartWidth = 640, kMargin = 8, kRowHeight = 34;
  int64_t low = 0, high = 0;
  for (const Standing& s : standings) {
    low = std::min<int64_t>(low, s.empire->Get(EmpireRecord::kScore));
    high = std::max<int64_t>(high, s.empire->Get(EmpireRecord::kScore));
  }
  const double span = high > low ? static_cast<double>(high - low) : 1.0;
  const auto x = [&](int64_t v) { return kMargin + static_cast<double>(v - low) * (kChartWidth - 2 * kMargin) / span; };
  const std::string height = std::to_string(kRowHeight * static_cast<int>(standings.size()) + 4);

  std::string svg = "<svg viewBox=\"0 0 " + std::to_string(kChartWidth) + " " + height +
                    "\" role=\"img\" aria-label=\"Scores\">\n";
  int y = 0;
  for (const Standing& s : standings) {
    const int32_t score = s.empire->Get(EmpireRecord::kScore);
    const double from = std::min(x(0), x(score)), to = std::max(x(0), x(score));
    const std::string textY = std::to_string(y + 15);
    svg += "<g><text x=\"" + std::to_string(kMargin) + "\" y=\"" + textY + "\">" + std::to_string(s.rank) + ". " +
           NameText(*s.empire, EmpireRecord::kEmpireName) + "</text><text class=\"score\" x=\"" +
           std::to_string(kChartWidth - kMargin) + "\" y=\"" + textY + "\" text-anchor=\"end\">" + std::to_string(score) +
           "</text><rect class=\"" + (score < 0 ? "bar below" : "bar") + "\" x=\"" + Px(from) + "\" y=\"" +
           std::to_string(y + 20) + "\" width=\"" + Px(std::max(to - from, 1.0)) + "\" height=\"10\"/></g>\n";
    y += kRowHeight;
  }
  // The zero axis, dashed so that it runs beside each bar and never through a line of text.
  svg += "<line class=\"axis\" x1=\"" + Px(x(0)) + "\" y1=\"0\" x2=\"" + Px(x(0)) + "\" y2=\"" + height +
         "\" stroke-dasharray=\"14 20\" stroke-dashoffset=\"-18\"/>\n";
  return svg + "</svg>\n";
}

std::string Footer(const DateTime& made) {
  static constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};
  const char* month = made.month >= 1 && made.month <= 12 ? kMonths[made.month - 1] : "?";
  // The page is read wherever the web site is: the time says its zone.
  const std::string zone = IsoZone(made);
  const std::string shownZone = zone.empty() ? "" : zone == "Z" ? " UTC" : " UTC" + zone;
  char buf[240];
  std::snprintf(buf, sizeof buf,
                "<footer>Made <time datetime=\"%04u-%02u-%02uT%02u:%02u:%02u%s\">%u %s %u, %02u:%02u%s</time> by "
                "QNUTILS.</footer>\n",
                unsigned{made.year}, unsigned{made.month}, unsigned{made.day}, unsigned{made.hour},
                unsigned{made.minute}, unsigned{made.second}, zone.c_str(), unsigned{made.day}, month,
                unsigned{made.year}, unsigned{made.hour}, unsigned{made.minute}, shownZone.c_str());
  return buf;
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string ScorePage(const std::vector<Standing>& standings, const DateTime& made) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // Whatever a name might smuggle in, the browser is told to load and run nothing.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<title>" + std::string(kTitle) + "</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n"
      "<main>\n<h1>" + std::string(kTitle) + "</h1>\n";
  if (standings.empty()) {
    page += "<p class=\"none\">No player is in the game yet.</p>\n";
  } else {
    page += Table(standings) + "<h2>Scores</h2>\n" + Chart(standings);
  }
  return page + "</main>\n" + Footer(made) + "</body>\n</html>\n";
}

}  // namespace qn
