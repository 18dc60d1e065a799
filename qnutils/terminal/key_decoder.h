// Turns the bytes a terminal sends in raw mode into keys as DOS gives them.
//
// A pure state machine: it is fed bytes and the time that passed, and never reads a clock
// or a file itself, so the same decoding runs in the program and in the tests.
//
// What it accepts, whatever TERM says (terminals and multiplexers often disagree with
// their terminfo entry, so every common form is decoded):
//   arrows    ESC[A..D, ESC O A..D, with modifiers (ESC[1;5A) read as the plain key,
//             rxvt's ESC[a..d and ESC O a..d
//   Home/End  ESC[1~ ESC[7~ ESC[H ESC O H / ESC[4~ ESC[8~ ESC[F ESC O F (PuTTY rxvt: ESC O w)
//   PgUp/PgDn ESC[5~ / ESC[6~;  Ins/Del ESC[2~ / ESC[3~
//             (a `;modifier` and rxvt's $ ^ @ endings are read as the plain key)
//   ANSI-BBS  SyncTERM's End ESC[K, PgUp ESC[V, PgDn ESC[U, Ins ESC[@
//   F1..F10   ESC O P..S, ESC[11~..15~, ESC[17~..21~, ESC[1;mP..S, Linux console ESC[[A..E
//   Backspace 0x7F or 0x08 (on a BBS terminal 0x08 alone: its 0x7F is Del);  Enter CR, a CR LF pair as one Enter; a lone LF is Ctrl-J (10)
//   UTF-8     mapped to CP437 (⌂ to 0x7F); characters without a printable CP437 form are dropped
//             (the CP437 character set instead reads bytes 0x80..0xFF as the CP437
//             characters they are)
// Other complete CSI or SS3 sequences are swallowed whole. A NUL byte is dropped.
//
// Escape: ESC followed by a byte that cannot continue a sequence gives Escape and then that
// key (ESC x is Escape, 'x'; ESC ESC is Escape twice). A lone ESC becomes Escape once the
// escape delay passes without another byte. When the delay runs out in the middle of a
// sequence, ESC [ and ESC O alone read as Escape and '[' or 'O' (what a user who typed them
// meant); a longer broken sequence is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/charset.h"
#include "platform/terminal.h"

namespace qn {

class KeyDecoder {
 public:
  static constexpr int kDefaultEscDelayMs = 50;
  // The escape delay from the value of the ESCDELAY environment variable (milliseconds,
  // as curses reads it); the default when it is unset or not a number.
  static int EscDelayFrom(const char* value);

  // `delIsDelete`: the terminal sends Backspace as 0x08 and Del as 0x7F (SyncTERM and
  // the other ANSI-BBS terminals), where the others send 0x7F for Backspace.
  explicit KeyDecoder(int escDelayMs = kDefaultEscDelayMs, Charset charset = Charset::Utf8, bool delIsDelete = false)
      : delayMs_(escDelayMs), charset_(charset), delIsDelete_(delIsDelete) {}

  // Bytes that arrived together.
  void Feed(std::string_view bytes);
  // Time that passed since the last call to Feed or Elapsed, in milliseconds.
  void Elapsed(int ms);

  // The next decoded key, if any.
  std::optional<Key> Next();
  bool HasKey() const { return !keys_.empty(); }
  // Milliseconds of quiet after which a pending sequence is settled (Escape emitted or a
  // broken sequence dropped); -1 when nothing waits for time.
  int MsUntilTimeout() const;

  int escDelayMs() const { return delayMs_; }

 private:
  enum class State { Ground, Esc, Csi, CsiLinux, Ss3, Utf8 };

  void Step(uint8_t byte);
  void Ground(uint8_t byte, bool afterCr);
  void Abandon();
  void FinishCsi(uint8_t final);
  void FinishSs3(uint8_t final);
  void FinishUtf8();
  void Emit(Key key) { keys_.push_back(key); }

  int delayMs_;
  Charset charset_;
  bool delIsDelete_;
  State state_ = State::Ground;
  std::string seq_;   // parameter bytes of a CSI/SS3 sequence, or the bytes of a UTF-8 character
  int utf8Needed_ = 0;
  bool afterCr_ = false;  // the last byte was a CR: an LF right after it is the same Enter
  int idleMs_ = 0;
  std::deque<Key> keys_;
};

}  // namespace qn
