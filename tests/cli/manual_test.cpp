// The manual page and the program's own help describe the same command line: every option
// that `qnutils SUBCOMMAND --help` names is in the manual page's account of that
// subcommand, and every option the page gives it is in its help.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qnutils_process.h"

namespace qn::cli_test {
namespace {

using Options = std::set<std::string>;

// The options a text names: words of one or two dashes and letters, standing alone (not
// the hyphen inside a word, nor a negative number).
Options OptionsIn(const std::string& text) {
  static const std::regex option(R"((?:^|[\s\[(|,"])(--?[A-Za-z][A-Za-z-]*))");
  Options found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1]);
  return found;
}

// The subcommand a usage line runs ("qnutils [-C DIR] empires [--json]" runs empires):
// its first word after the program's name that is no option, option argument or bracket,
// before the gap of two spaces or more where a description may follow.
std::string SubcommandOf(const std::string& line) {
  const auto program = line.find("qnutils ");
  if (program == std::string::npos) return "";
  const std::string usage = line.substr(program + 8);
  std::istringstream words(usage.substr(0, usage.find("  ")));
  std::string previous, word;
  while (words >> word) {
    const std::string bare = std::regex_replace(word, std::regex(R"([\[\]()|])"), "");
    if (!bare.empty() && bare[0] != '-' && previous != "-C") return bare;
    previous = bare;
  }
  return "";
}

// A manual page's roff source as the text it shows: macros' arguments as words, escapes
// resolved, ".br" and each macro line a line of its own.
struct Page {
  std::map<std::string, std::vector<std::string>> sections;  // lines, by section title
};

Page ReadPage(const std::string& roff) {
  Page page;
  std::string section;
  std::istringstream in(roff);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".\\\"")) continue;
    line = std::regex_replace(line, std::regex(R"(\\f[BIPR])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex(R"(\\\(..|\\c|\\&)"), "");
    if (line.starts_with(".SH ")) {
      section = line.substr(4);
      continue;
    }
    if (line.starts_with(".")) {  // a macro: its name stays as a marker, its arguments are text
      const auto space = line.find(' ');
      const std::string name = line.substr(0, space);
      std::string args = space == std::string::npos ? "" : line.substr(space + 1);
      args.erase(std::remove(args.begin(), args.end(), '"'), args.end());
      if (name == ".TP" || name == ".PP" || name == ".br") {
        page.sections[section].push_back(name);
        continue;
      }
      line = args;
    }
    page.sections[section].push_back(line);
  }
  return page;
}

// The synopsis: one line a command, with its subcommand.
std::multimap<std::string, std::string> SynopsisLines(const Page& page) {
  std::multimap<std::string, std::string> lines;
  std::string command;
  const auto end = [&] {
    if (!command.empty()) lines.emplace(SubcommandOf(command), command);
    command.clear();
  };
  for (const std::string& line : page.sections.at("SYNOPSIS")) {
    if (line == ".br") {
      end();
    } else {
      command += " " + line;
    }
  }
  end();
  return lines;
}

// The account of each subcommand in SUBCOMMANDS (its tagged paragraphs, by the first
// word of the tag), and under "" what the section says of them all.
std::multimap<std::string, std::string> SubcommandEntries(const Page& page) {
  std::multimap<std::string, std::string> entries;
  std::string subcommand, text;
  bool tagNext = false;
  const auto end = [&] {
    entries.emplace(subcommand, text);
    text.clear();
  };
  for (const std::string& line : page.sections.at("SUBCOMMANDS")) {
    if (line == ".TP" || line == ".PP") {
      end();
      subcommand.clear();
      tagNext = line == ".TP";
      continue;
    }
    if (tagNext) subcommand = SubcommandOf("qnutils " + line), tagNext = false;
    text += " " + line;
  }
  end();
  return entries;
}

std::string Sorted(const Options& options) {
  std::string list;
  for (const std::string& o : options) list += o + " ";
  return list;
}

TEST(ManualPage, EveryOptionOfEveryHelpIsInTheManualAndTheReverse) {
  const Page page = ReadPage(Slurp(QN_MAN_PAGE));
  ASSERT_TRUE(page.sections.count("SYNOPSIS") && page.sections.count("SUBCOMMANDS")) << QN_MAN_PAGE;
  const auto synopsis = SynopsisLines(page);
  const auto entries = SubcommandEntries(page);

  GameDir game;
  const Result help = game.Run({"--help"});
  ASSERT_EQ(help.exitCode, 0) << help.err;
  // The subcommands, as the program's usage names them, and the page's synopsis and entries.
  std::set<std::string> named, inSynopsis, described;
  std::istringstream usage(help.out);
  for (std::string line; std::getline(usage, line) && !line.starts_with("Options");)
    if (const std::string sub = SubcommandOf(line); !sub.empty()) named.insert(sub);
  for (const auto& [sub, line] : synopsis)
    if (!sub.empty()) inSynopsis.insert(sub);
  for (const auto& [sub, text] : entries)
    if (!sub.empty()) described.insert(sub);
  ASSERT_FALSE(named.empty()) << help.out;
  EXPECT_EQ(inSynopsis, named) << "the subcommands of qnutils --help and of the page's SYNOPSIS";
  EXPECT_EQ(described, named) << "the subcommands of qnutils --help and of the page's SUBCOMMANDS";

  // The program's own options: its usage and the whole synopsis.
  Options synopsisOptions;
  for (const auto& [sub, line] : synopsis) synopsisOptions.merge(OptionsIn(line));
  EXPECT_EQ(Sorted(OptionsIn(help.out)), Sorted(synopsisOptions)) << "qnutils --help against the page's SYNOPSIS";

  // Each subcommand: its help against its synopsis lines, its entries, and what the page
  // says of every subcommand.
  for (const std::string& sub : named) {
    const Result own = game.Run({sub, "--help"});
    ASSERT_EQ(own.exitCode, 0) << sub << ": " << own.err;
    Options documented;
    for (const auto& key : {sub, std::string()}) {
      const auto [from, to] = entries.equal_range(key);
      for (auto it = from; it != to; ++it) documented.merge(OptionsIn(it->second));
    }
    const auto [from, to] = synopsis.equal_range(sub);
    for (auto it = from; it != to; ++it) documented.merge(OptionsIn(it->second));
    EXPECT_EQ(Sorted(OptionsIn(own.out)), Sorted(documented))
        << "qnutils " << sub << " --help (left) against the manual page (right)";
  }
}

}  // namespace
}  // namespace qn::cli_test
