// The door's command line for CreateProcessW: each argument must come back whole from
// the C run-time's splitting, whatever blanks, quotes and backslashes it holds (a
// folder such as C:\Program Files\, a BBS's quoted name).
#include <gtest/gtest.h>

#include "command_line.h"

namespace kvtest {
namespace {

using qn::door::CommandLine;
using qn::door::QuotedArgument;

struct Quoting {
  std::string argument;
  std::string quoted;  // as the rules of the C run-time read it back to `argument`
};

// The expected texts follow Microsoft's table of how the C run-time parses a command line
// ("a\\\"b" reads back as a\"b, a trailing backslash before the closing quote is doubled).
class QuotedArgumentTest : public testing::TestWithParam<Quoting> {};

TEST_P(QuotedArgumentTest, ReadsBackWhole) { EXPECT_EQ(QuotedArgument(GetParam().argument), GetParam().quoted); }

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedArgumentTest,
    testing::Values(Quoting{"NODE1.KV", "NODE1.KV"},                          // nothing to quote
                    Quoting{R"(C:\BBS\node1\DOOR.SYS)", R"(C:\BBS\node1\DOOR.SYS)"},  // backslashes alone stay
                    Quoting{"", R"("")"},                                     // an empty argument is kept
                    Quoting{"a b c", R"("a b c")"},
                    Quoting{"tab\there", "\"tab\there\""},
                    Quoting{R"(ab"c)", R"("ab\"c")"},
                    Quoting{R"(a\"b)", R"("a\\\"b")"},
                    Quoting{R"(C:\Program Files\)", R"("C:\Program Files\\")"},
                    Quoting{R"(x\\ y\\)", R"("x\\ y\\\\")"},                  // doubled only at the end
                    Quoting{"Jos\xC3\xA9 Mar\xC3\xAD" "a", "\"Jos\xC3\xA9 Mar\xC3\xAD" "a\""}));

TEST(CommandLine, QuotesTheProgramOnlyForABlankAndEachArgumentByTheRules) {
  EXPECT_EQ(CommandLine({"kvdoor", "-f", "NODE1.KV"}), "kvdoor -f NODE1.KV");
  EXPECT_EQ(CommandLine({R"(C:\Program Files\Quenlor\kvdoor.exe)", "-f", "node 1.kv"}),
            R"("C:\Program Files\Quenlor\kvdoor.exe" -f "node 1.kv")");
  // The program's name is read to its closing quote, with no escapes: a trailing
  // backslash in it is not doubled.
  EXPECT_EQ(CommandLine({R"(C:\dos box\)", R"(say "hi")"}), R"("C:\dos box\" "say \"hi\"")");
  EXPECT_EQ(CommandLine({""}), R"("")");
}

}  // namespace
}  // namespace kvtest
