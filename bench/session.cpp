/*
 * Records a sysop's session as frames grouped by step. MakeGame writes a game into dir, and
 * SysopSession lists the session's keys under named steps. RecordSysopSession queues every key on
 * a RecordingTerminal before running the program. Each frame the program presents is filed under
 * the step of the most recently consumed key. Frames presented before any key go to step 0, the
 * first screen.
 */
#include "session.h"

#include <initializer_list>

#include "data/game_data.h"
#include "data/game_state.h"
#include "data/new_game.h"
#include "platform/headless_terminal.h"
#include "platform/machine.h"
#include "app/app.h"
#include "shell/main_menu.h"
#include "ui/exit_handling.h"

namespace bench {

namespace {

using namespace qn::keys;

// A game a few players have joined, so the empire list has something to scroll.
void MakeGame(const std::string& dir) {
  qn::GameState state{qn::DosFiles(dir)};
  CreateNewGame(state);
  const struct {
    char slot;
    const char* user;
    const char* empire;
  } players[] = {{'B', "Ann Arbor", "Arborea"}, {'C', "Carol", "Cathay"}, {'E', "Eddie", "Eden Prime"},
                 {'H', "Hal", "Hyperion"},      {'K', "Kim", "Kestrel"}};
  // Player ids run 1 to 5 in the order listed.
  int32_t id = 1;
  for (const auto& p : players) {
    // Empires are indexed by slot letter.
    qn::EmpireRecord& r = state.empires[p.slot];
    r.Set(qn::EmpireRecord::kUserName, p.user);
    r.Set(qn::EmpireRecord::kEmpireName, p.empire);
    r.Set(qn::EmpireRecord::kPlayerId, id++);
  }
  SaveGameData(state);
}

// Keys, grouped into the steps of the session.
class Script {
 public:
  // Keys appends to the last group, so a Step must come before any Keys, Item, Type or Line.
  void Step(std::string name) { steps_.push_back({std::move(name), {}}); }
  void Keys(std::initializer_list<qn::Key> keys) {
    for (const qn::Key& k : keys) steps_.back().keys.push_back(k);
  }
  // Item n of a menu wherever its bar stands: Home, Down n-1 times, Enter.
  void Item(int n) {
    Keys({Home});
    for (int i = 1; i < n; ++i) Keys({Down});
    Keys({Enter});
  }
  void Type(const std::string& text) {
    // Each byte of text becomes one character key, so Type("Wanderers") sends 9 keys.
    for (char c : text) Keys({Char(static_cast<uint8_t>(c))});
  }
  // Types the text and then confirms it with Enter, as a prompt expects.
  void Line(const std::string& text) {
    Type(text);
    Keys({Enter});
  }

  struct Group {
    std::string name;
    std::vector<qn::Key> keys;
  };
  const std::vector<Group>& steps() const { return steps_; }

 private:
  std::vector<Group> steps_;
};

// The order of steps must match the screens the program shows. RecordSysopSession throws if the
// keys do not end the program with Quit, or if any key is left unread.
Script SysopSession() {
  Script s;
  s.Step("main menu: Down, Down, Up");
  s.Keys({Down, Down, Up});
  s.Step("empire editor opens");
  s.Item(3);
  s.Step("empire list");
  s.Keys({Enter});
  s.Step("empire display");
  s.Keys({Down, Enter});
  s.Step("value prompt, typed credits");
  s.Item(8);
  s.Line("123456");
  s.Step("military editor, a count typed");
  s.Item(15);
  s.Item(2);
  s.Line("500");
  s.Step("leave the military editor");
  s.Item(1);
  s.Step("territory editor, a count typed");
  s.Item(16);
  s.Item(3);
  s.Line("42");
  s.Step("leave the territory editor");
  s.Item(1);
  s.Step("leave the empire display");
  s.Item(1);
  s.Step("End Program: back to the main menu");
  s.Keys({Down, Enter});
  s.Step("names editor opens");
  s.Item(2);
  s.Step("names prompt opens");
  s.Item(3);
  // Typing on its own: what a sysop does most, over the slowest links.
  s.Step("typing a name, 9 keys");
  s.Type("Wanderers");
  s.Step("the name entered");
  s.Keys({Enter});
  s.Step("leave the names editor");
  s.Item(17);
  s.Step("reset question");
  s.Item(1);
  s.Step("settings editor opens");
  s.Keys({Char('y')});
  s.Step("settings prompt, typed number");
  s.Item(1);
  s.Line("20");
  s.Step("names editor inside the reset");
  s.Item(8);
  s.Item(6);
  s.Line("Titans");
  s.Item(17);
  s.Step("Save & Quit: the reset, the main menu");
  s.Item(9);
  s.Step("Quit");
  s.Item(4);
  return s;
}

// Keeps every frame, under the step whose key it answers.
class RecordingTerminal : public qn::HeadlessTerminal {
 public:
  // Holds steps by reference, so the vector must outlive the terminal. stepOfKey maps each key's
  // index to its step's index.
  RecordingTerminal(std::vector<Step>& steps, std::vector<std::size_t> stepOfKey)
      : steps_(steps), stepOfKey_(std::move(stepOfKey)) {}
  void Present(const qn::Frame& frame) override {
    HeadlessTerminal::Present(frame);
    // The count of keys read so far. With 10 keys queued and 7 left, 3 have been read, and the
    // frame goes to stepOfKey[2].
    const std::size_t consumed = stepOfKey_.size() - keysLeft();
    steps_[consumed == 0 ? 0 : stepOfKey_[consumed - 1]].frames.push_back(frame);
  }

 private:
  std::vector<Step>& steps_;
  std::vector<std::size_t> stepOfKey_;
};

}  // namespace

std::vector<Step> RecordSysopSession(const std::string& dir) {
  MakeGame(dir);
  const Script script = SysopSession();
  // Step 0 has no keys of its own, so script group k becomes step k + 1.
  std::vector<Step> steps{{"first screen", {}}};
  std::vector<std::size_t> stepOfKey;
  for (const auto& group : script.steps()) {
    steps.push_back({group.name, {}});
    // steps.size() - 1 is the index of the step just pushed; one entry is added for each of its
    // keys.
    for (std::size_t i = 0; i < group.keys.size(); ++i) stepOfKey.push_back(steps.size() - 1);
  }
  RecordingTerminal term(steps, stepOfKey);
  for (const auto& group : script.steps()) {
    // Every key is queued before the program starts; Present later works out from keysLeft which
    // step a frame belongs to.
    for (const qn::Key& k : group.keys) term.Press(k);
  }
  qn::Machine m(term);
  qn::App app(m, qn::DosFiles(dir));
  const int exitCode = qn::RunProgram(m, [&] { qn::MainProgram(app); });
  // A non-zero exit, or keys still unread, means the screens did not follow the script, so the
  // recorded steps would be mislabelled.
  if (exitCode != 0 || term.keysLeft() != 0) {
    throw std::runtime_error("the sysop's session did not end with Quit (exit code " + std::to_string(exitCode) +
                             ", " + std::to_string(term.keysLeft()) + " keys left)");
  }
  return steps;
}

}  // namespace bench
