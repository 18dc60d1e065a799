// A terminal for tests: keys come from a script, presented frames are kept.
// A script that runs out of keys throws ScriptExhausted, so a test fails instead of hanging.
#pragma once

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "platform/runtime.h"
#include "platform/terminal.h"

namespace qn {

struct ScriptExhausted : std::logic_error {
  ScriptExhausted() : std::logic_error("the key script ran out: the program waited for a key no test gave") {}
};

class HeadlessTerminal : public Terminal {
 public:
  // Queue keys, in order.
  void Press(Key key) { script_.push_back(key); }
  void Press(std::initializer_list<Key> keys) {
    for (const Key& k : keys) script_.push_back(k);
  }
  // Keys queued after this point count as typed later: KeyWaiting() does not see them
  // until the program has blocked in ReadKey() and reached them.
  void Later() { script_.push_back(kBarrier); }
  // Queue each byte of the text as an ordinary key (CP437 codes).
  void Type(std::string_view text) {
    for (char c : text) script_.push_back(Key{static_cast<uint8_t>(c), 0});
  }
  // The program is told to end by this signal (SIGHUP, SIGTERM, SIGINT ...) when it reaches
  // this point of the script: as with the real terminal, the wait for a key ends the
  // program through its normal exit path with exit code 128 + the signal.
  void Signal(int signal) { script_.push_back(Key{kSignalMark, static_cast<uint8_t>(signal)}); }
  std::size_t keysLeft() const {
    std::size_t n = 0;
    for (const Key& k : script_) n += !(k == kBarrier);
    return n;
  }

  void Present(const Frame& frame) override {
    last_ = frame;
    ++presents_;
  }
  Key ReadKey() override {
    while (!script_.empty() && script_.front() == kBarrier) script_.pop_front();
    if (script_.empty()) throw ScriptExhausted();
    Key k = script_.front();
    script_.pop_front();
    if (IsSignal(k)) throw ProgramHalt{128 + k.scan};
    return k;
  }
  bool KeyWaiting() override {
    if (script_.empty() || script_.front() == kBarrier) return false;
    if (IsSignal(script_.front())) ReadKey();  // the signal ends the program here
    return true;
  }

  const Frame& lastFrame() const { return last_; }
  int presents() const { return presents_; }

 private:
  // Script marks: real keys never carry both a code and a scan code.
  static constexpr Key kBarrier{0xFF, 0xFF};
  static constexpr uint8_t kSignalMark = 0xFE;
  static bool IsSignal(const Key& k) { return k.code == kSignalMark && k.scan != 0 && !(k == kBarrier); }
  std::deque<Key> script_;
  Frame last_{};
  int presents_ = 0;
};

}  // namespace qn
