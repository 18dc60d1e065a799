/*
 * Tests that NumberInput turns text into an int32_t or refuses it, and that LineInput reads keys
 * from a HeadlessTerminal through a Machine's Console and echoes them into video page 0. Each
 * LineInputTest queues its keys on the terminal before calling LineInput, which consumes them up
 * to Enter. The assertions then read text and attributes back from the page and the console
 * cursor. PromptTest narrows the console to a window and writes a prompt first, so echo, wrapping
 * and scrolling are checked inside that window.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "platform/snapshot.h"
#include "ui/line_input.h"
#include "ui/number_input.h"

namespace qn {
namespace {

struct NumberCase {
  const char* text;
  std::optional<int32_t> value;
};

// Lets gtest name each parameter by its text instead of dumping the struct's bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumberInputTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberInputTest, ReadsTheTextOrRefusesIt) {
  EXPECT_EQ(NumberInput(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Marks the cases where NumberInput must return no value at all.
constexpr std::optional<int32_t> kInvalid = std::nullopt;

// Only spaces may lead, not tabs. Decimal is bounded to ±2147483647, while hexadecimal is read as
// a 32-bit pattern: "$80000000" gives INT32_MIN and "-$FFFFFFFF" negates -1 to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberInputTest,
    ::testing::Values(
        NumberCase{"42", 42}, NumberCase{"  42", 42}, NumberCase{"+42", 42}, NumberCase{"$2A", 42},
        NumberCase{"$2a", 42}, NumberCase{"-42", -42}, NumberCase{"0", 0}, NumberCase{"-0", 0},
        NumberCase{"-$2A", -42}, NumberCase{"+$2a", 42}, NumberCase{"0000000000000000000042", 42},
        // Anything but the number itself makes the text invalid.
        NumberCase{"42 ", kInvalid}, NumberCase{"4 2", kInvalid}, NumberCase{"42x", kInvalid},
        NumberCase{"x42", kInvalid}, NumberCase{"", kInvalid}, NumberCase{"   ", kInvalid},
        NumberCase{"-", kInvalid}, NumberCase{"+", kInvalid}, NumberCase{"$", kInvalid}, NumberCase{"+$", kInvalid},
        NumberCase{"-$", kInvalid}, NumberCase{"- 42", kInvalid}, NumberCase{"+-42", kInvalid},
        NumberCase{"$-2A", kInvalid}, NumberCase{"$2G", kInvalid}, NumberCase{"$ 2A", kInvalid},
        NumberCase{"\t42", kInvalid}, NumberCase{" \t42", kInvalid}, NumberCase{"4.2", kInvalid},
        // 32-bit limits.
        NumberCase{"2147483647", 2147483647}, NumberCase{"-2147483647", -2147483647},
        NumberCase{"2147483648", kInvalid}, NumberCase{"-2147483648", kInvalid},
        NumberCase{"99999999999999999999", kInvalid}, NumberCase{"$7FFFFFFF", 2147483647},
        NumberCase{"$80000000", INT32_MIN}, NumberCase{"$FFFFFFFF", -1}, NumberCase{"-$FFFFFFFF", 1},
        NumberCase{"-$80000000", INT32_MIN}, NumberCase{"$100000000", kInvalid},
        NumberCase{"$000000000FF", 255}));  // leading zeros are not significant digits

struct LineInputTest : ::testing::Test {
  HeadlessTerminal term;
  // Members initialise in declaration order, so term must come before m, and con and page must
  // come after it.
  Machine m{term};
  Console& con = m.console;
  const uint8_t* page = m.video.Page(0);
};

TEST_F(LineInputTest, StoresAtMost126CharactersAndBackspaceTakesTheLast) {
  std::string typed;
  // 130 letters cycling a..z: only 126 are stored, and the Backspace leaves 125, which is 80 on
  // row 1 plus 45 on row 2.
  for (int i = 0; i < 130; ++i) typed += static_cast<char>('a' + i % 26);
  term.Type(typed);
  term.Press({keys::Backspace, keys::Enter});
  EXPECT_EQ(LineInput(con), typed.substr(0, 125));
  // The echo wrapped after 80 columns; the 126th character was erased, the last four never shown.
  EXPECT_EQ(RowText(page, 1), typed.substr(0, 80));
  EXPECT_EQ(RowText(page, 2, 1, 50), typed.substr(80, 45) + "     ");
  // Enter moves the cursor to column 1 of the row below the echo.
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 3);
}

// A 20-column window with the prompt "Name: " on its first row: 14 characters fit after it.
struct PromptTest : LineInputTest {
  void SetUp() override {
    // Columns 5..24 and rows 3..8 give 20 columns by 6 rows, and Row(r) maps window row r to
    // screen row 2 + r.
    con.Window(5, 3, 24, 8);
    con.textAttr = 0x1E;
    con.Write("Name: ");
  }
  std::string Row(int row) const { return RowText(page, 2 + row, 5, 24); }
};

TEST_F(PromptTest, EchoesAtTheCursorInTheCurrentAttributeWrappingAtTheEdge) {
  // The 17 characters are split as 14 after the 6-column prompt and "ong" wrapped onto row 2.
  term.Type("hello world, long");
  term.Press(keys::Enter);
  EXPECT_EQ(LineInput(con), "hello world, long");
  EXPECT_EQ(Row(1), "Name: hello world, l");
  EXPECT_EQ(Row(2), "ong                 ");
  // Window column 7 is screen column 11, where the first typed 'h' sits after the prompt.
  EXPECT_EQ(AttrAt(page, 11, 3), 0x1E);
  EXPECT_EQ(AttrAt(page, 7, 4), 0x1E);  // the 'g' on the wrapped row
  EXPECT_EQ(con.WhereX(), 1);  // Enter: column 1 of the next row
  EXPECT_EQ(con.WhereY(), 3);
}

TEST_F(PromptTest, EscapeErasesEverythingAndLeavesTheCursorWhereTheLineBegan) {
  term.Type("hello world, long");
  term.Press(keys::Escape);
  term.Type("Z");
  term.Press(keys::Enter);
  EXPECT_EQ(LineInput(con), "Z");
  EXPECT_EQ(Row(1), "Name: Z             ");
  EXPECT_EQ(Row(2), std::string(20, ' '));

  term.Type("abc");
  term.Press({keys::Escape, keys::Enter});
  EXPECT_EQ(LineInput(con), "");
}

TEST_F(PromptTest, BackspaceErasesAcrossTheWrapAndNotPastTheLineStart) {
  // Two Backspaces remove 'o' and 'n', so the erase crosses back onto the first row.
  term.Type("abcdefghijklmno");  // 'o' wraps to the second row
  term.Press({keys::Backspace, keys::Backspace});
  term.Type("XY");
  term.Press(keys::Enter);
  EXPECT_EQ(LineInput(con), "abcdefghijklmXY");
  EXPECT_EQ(Row(1), "Name: abcdefghijklmX");
  EXPECT_EQ(Row(2), "Y                   ");

  // At a fresh line start, Backspace has nothing to take and must not erase the "> " written
  // before it.
  con.Write("> ");
  term.Press({keys::Backspace, keys::Backspace, keys::Enter});
  EXPECT_EQ(LineInput(con), "");
  EXPECT_EQ(Row(3), ">                   ");  // nothing stored, nothing erased
}

TEST_F(PromptTest, ControlCharactersAndExtendedKeysAreIgnored) {
  // The scan codes of these extended keys are letters and punctuation ('K', 'G', 'S', ';'):
  // none of them may arrive as typed text.
  term.Press({keys::Left, keys::Home, keys::Del, keys::F(1), keys::Tab, keys::Char(1), keys::Char(0x1F)});
  // 0x8E and 0x7F are kept as printable CP437 characters, unlike the control codes below 0x20
  // pressed before them.
  term.Press({keys::Char('o'), keys::Char(0x8E), keys::Char(0x7F), keys::Enter});
  EXPECT_EQ(LineInput(con), "o\x8E\x7F");
  EXPECT_EQ(Row(1), "Name: oÄ⌂           ");
}

TEST_F(PromptTest, EnterOnTheLastRowScrollsTheWindow) {
  // Puts the cursor on the window's last row, so Enter must scroll the window rather than move
  // down.
  con.GotoXY(1, 6);
  con.Write("Last: ");
  term.Type("v");
  term.Press(keys::Enter);
  EXPECT_EQ(LineInput(con), "v");
  EXPECT_EQ(Row(5), "Last: v             ");
  EXPECT_EQ(Row(6), std::string(20, ' '));
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 6);
}

}  // namespace
}  // namespace qn
