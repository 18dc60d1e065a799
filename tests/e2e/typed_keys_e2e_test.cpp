// Keys as a terminal types them, through tmux into the real program: a ⌂ typed in UTF-8
// is the CP437 character 0x7F, and a lone LF (Ctrl-J) is no Enter anywhere.
#include <gtest/gtest.h>

#include <string>

#include "game_files.h"
#include "pane.h"
#include "shell/main_menu.h"
#include "tmux_session.h"

namespace qn::e2e {
namespace {

using namespace expected;

// Whether the main menu's bar is on item n.
bool BarOn(TmuxSession& t, int n) { return PcAttrAt(t.Cells(), kMainMenu.left, kMainMenu.top + n - 1) == 0x70; }

// Ctrl-J, then keys whose effect shows; once that shows, the Ctrl-J has been read too.
void CtrlJThen(TmuxSession& t, const std::string& keys) {
  t.SendKeys("C-j");
  t.SendKeys(keys);
}

TEST(TypedKeysInTmux, CtrlJIsNoEnterAndATypedHouseIsStoredAs0x7F) {
  TmuxSession t(ProgramThenShell(), 80, 25);
  ASSERT_TRUE(t.WaitFor([&] { return BarOn(t, 1); }));

  // Main menu: Ctrl-J does not choose "Reset Quenlor 6"; the Down after it moves the bar.
  CtrlJThen(t, "Down");
  ASSERT_TRUE(t.WaitFor([&] { return BarOn(t, 2); }));
  EXPECT_FALSE(TextHas(t, "Reset Quenlor 6?"));

  // The reset question: Ctrl-J is no answer; N is.
  t.SendKeys("Up Enter");
  ASSERT_TRUE(t.WaitForText("Reset Quenlor 6? [y/N]"));
  t.SendKeys("C-j");
  t.SendKeys("n");
  ASSERT_TRUE(t.WaitFor([&] { return !TextHas(t, "Reset Quenlor 6? [y/N]") && BarOn(t, 1); }));

  // Names editor, Weak Force Name: Ctrl-J inside the line neither ends nor changes it.
  t.SendKeys(Item(2));
  ASSERT_TRUE(t.WaitForText("Weak Force Name   : Soldiers"));
  t.SendKeys(Item(3));
  ASSERT_TRUE(t.WaitForText("[Default = Soldiers]: "));
  t.SendKeys("-l -- 'Fab ⌂'");
  CtrlJThen(t, "-l -- ' Works'");
  ASSERT_TRUE(t.WaitForText("Fab ⌂ Works"));
  t.SendKeys("Enter");
  ASSERT_TRUE(t.WaitForText("Weak Force Name   : Fab ⌂ Works"));

  t.SendKeys(Item(17));  // Quit & Save
  ASSERT_TRUE(t.WaitFor([&] { return !TextHas(t, "Quenlor Names Editor") && BarOn(t, 1); }));
  Bytes names = DefaultNamesFile();
  PutCounted(names, names::kWeakForce, "Fab \x7F Works");
  const std::string file = ReadFile(t.dir() + "/QN6REG.DAT");
  EXPECT_EQ(Bytes(file.begin(), file.end()), names);

  t.SendKeys(Item(4));
  ExpectEndedAndRestored(t, 0);
}

}  // namespace
}  // namespace qn::e2e
