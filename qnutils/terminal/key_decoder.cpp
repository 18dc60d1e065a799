#include "terminal/key_decoder.h"

#include <utility>

#include "platform/cp437.h"

namespace qn {

namespace {

constexpr uint8_t kEsc = 0x1B;
// Long enough for any key sequence; longer junk is still swallowed, just not kept.
constexpr std::size_t kMaxParams = 32;

bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// The first parameter of a CSI sequence: 0 when it is missing, -1 when it is no number.
int FirstParam(const std::string& params) {
  int n = 0;
  for (char c : params) {
    if (c == ';') break;
    if (!IsDigit(static_cast<uint8_t>(c))) return -1;
    n = n * 10 + (c - '0');
    if (n > 9999) return -1;
  }
  return n;
}

// Keys sent as CSI n ~ (VT220 style; also the vt and xterm function-key numbers).
std::optional<Key> TildeKey(int n) {
  switch (n) {
    case 1: case 7: return keys::Home;
    case 2: return keys::Ins;
    case 3: return keys::Del;
    case 4: case 8: return keys::End;
    case 5: return keys::PgUp;
    case 6: return keys::PgDn;
    case 11: case 12: case 13: case 14: case 15: return keys::F(n - 10);
    case 17: case 18: case 19: case 20: case 21: return keys::F(n - 11);
    default: return std::nullopt;
  }
}

// Keys named by the final letter of a CSI or SS3 sequence.
std::optional<Key> LetterKey(uint8_t final) {
  switch (final) {
    case 'A': case 'a': return keys::Up;
    case 'B': case 'b': return keys::Down;
    case 'C': case 'c': return keys::Right;
    case 'D': case 'd': return keys::Left;
    case 'H': return keys::Home;
    case 'F': return keys::End;
    case 'P': case 'Q': case 'R': case 'S': return keys::F(final - 'P' + 1);
    default: return std::nullopt;
  }
}

}  // namespace

int KeyDecoder::EscDelayFrom(const char* value) {
  if (value == nullptr || *value == '\0') return kDefaultEscDelayMs;
  long ms = 0;
  for (const char* p = value; *p; ++p) {
    if (!IsDigit(static_cast<uint8_t>(*p))) return kDefaultEscDelayMs;
    ms = ms * 10 + (*p - '0');
    if (ms > 10000) return kDefaultEscDelayMs;
  }
  return static_cast<int>(ms);
}

void KeyDecoder::Feed(std::string_view bytes) {
  idleMs_ = 0;
  for (char c : bytes) Step(static_cast<uint8_t>(c));
}

void KeyDecoder::Elapsed(int ms) {
  if (ms < 0) return;
  idleMs_ = idleMs_ + ms >= delayMs_ ? delayMs_ : idleMs_ + ms;
  if (idleMs_ < delayMs_) return;
  if (state_ != State::Ground) Abandon();
  afterCr_ = false;
}

std::optional<Key> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

int KeyDecoder::MsUntilTimeout() const {
  if (state_ == State::Ground) return -1;
  return delayMs_ - idleMs_;
}

void KeyDecoder::Step(uint8_t b) {
  const bool afterCr = std::exchange(afterCr_, false);
  switch (state_) {
    case State::Ground:
      Ground(b, afterCr);
      return;
    case State::Esc:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::Csi : State::Ss3;
        seq_.clear();
      } else {
        // Nothing can follow: the ESC was the Escape key, and this byte is the next key.
        Emit(keys::Escape);
        state_ = State::Ground;
        Ground(b, false);
      }
      return;
    case State::Csi:
      if (b == '[' && seq_.empty()) {
        state_ = State::CsiLinux;
      } else if (b == '$' && !seq_.empty() && IsDigit(static_cast<uint8_t>(seq_.back()))) {
        // rxvt ends its shifted editing keys with '$', which is no final byte by the standard.
        FinishCsi(b);
      } else if (b >= 0x20 && b <= 0x3F) {
        if (seq_.size() < kMaxParams) seq_ += static_cast<char>(b);
      } else if (b >= 0x40 && b <= 0x7E) {
        FinishCsi(b);
      } else {
        Abandon();
        Step(b);
      }
      return;
    case State::CsiLinux:
      if (b >= 0x40 && b <= 0x7E) {
        if (b >= 'A' && b <= 'E') Emit(keys::F(b - 'A' + 1));
        state_ = State::Ground;
      } else {
        Abandon();
        Step(b);
      }
      return;
    case State::Ss3:
      if (IsDigit(b) || b == ';') {
        if (seq_.size() < kMaxParams) seq_ += static_cast<char>(b);
      } else if (b >= 0x40 && b <= 0x7E) {
        FinishSs3(b);
      } else {
        Abandon();
        Step(b);
      }
      return;
    case State::Utf8:
      if ((b & 0xC0) == 0x80) {
        seq_ += static_cast<char>(b);
        if (--utf8Needed_ == 0) FinishUtf8();
      } else {
        // A broken character is dropped; the byte that broke it starts afresh.
        state_ = State::Ground;
        seq_.clear();
        Step(b);
      }
      return;
  }
}

void KeyDecoder::Ground(uint8_t b, bool afterCr) {
  if (b == kEsc) {
    state_ = State::Esc;
  } else if (b == '\r') {
    Emit(keys::Enter);
    afterCr_ = true;
  } else if (b == '\n') {
    // The LF of a CR LF pair belongs to its Enter. A lone LF is Ctrl-J, which DOS gives
    // as code 10: no menu, prompt or question takes it for Enter.
    if (!afterCr) Emit(keys::Char('\n'));
  } else if (b == 0x00) {
    // NUL: telnet sends CR NUL for Enter, and a DOS key code 0 would announce an extended
    // key that never comes.
  } else if (b == 0x7F && delIsDelete_) {
    Emit(keys::Del);
  } else if (b == 0x7F || b == 0x08) {
    Emit(keys::Backspace);
  } else if (b < 0x80 || charset_ == Charset::Cp437) {
    Emit(keys::Char(b));
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::Utf8;
    utf8Needed_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    seq_.assign(1, static_cast<char>(b));
  }
  // Any other byte of 0x80 and above cannot start a UTF-8 character: dropped.
}

void KeyDecoder::Abandon() {
  switch (state_) {
    case State::Esc:
      Emit(keys::Escape);
      break;
    case State::Csi:
    case State::Ss3:
      if (seq_.empty()) {
        Emit(keys::Escape);
        Emit(keys::Char(state_ == State::Csi ? '[' : 'O'));
      }
      break;
    default:
      break;
  }
  state_ = State::Ground;
  seq_.clear();
}

void KeyDecoder::FinishCsi(uint8_t final) {
  state_ = State::Ground;
  std::string params;
  params.swap(seq_);
  // Private sequences (mouse reports, replies to queries) are never keys.
  if (!params.empty() && (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?')) return;
  const int n = FirstParam(params);
  if (n < 0) return;
  std::optional<Key> key;
  if (params.empty() && (final == 'K' || final == 'U' || final == 'V' || final == '@')) {
    // ANSI-BBS keys (SyncTERM): no other terminal sends these bare finals from its keyboard.
    key = final == 'K' ? keys::End : final == 'U' ? keys::PgDn : final == 'V' ? keys::PgUp : keys::Ins;
  } else if (final == '~' || final == '$' || final == '^' || final == '@') {
    key = TildeKey(n);
  } else if (final == 'P' || final == 'Q' || final == 'R' || final == 'S') {
    // Plain CSI P..S are editing functions, not keys; only xterm's modified F1..F4 have a 1.
    if (n == 1) key = LetterKey(final);
  } else if (n <= 1) {
    key = LetterKey(final);
  }
  if (key) Emit(*key);
}

void KeyDecoder::FinishSs3(uint8_t final) {
  state_ = State::Ground;
  seq_.clear();
  if (final == 'M') {
    Emit(keys::Enter);  // keypad Enter in application keypad mode
  } else if (final == 'w') {
    Emit(keys::End);  // PuTTY in rxvt mode
  } else if (auto key = LetterKey(final)) {
    Emit(*key);
  }
}

void KeyDecoder::FinishUtf8() {
  state_ = State::Ground;
  const auto lead = static_cast<uint8_t>(seq_[0]);
  const std::size_t len = seq_.size();
  char32_t cp = lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (static_cast<uint8_t>(seq_[i]) & 0x3F);
  seq_.clear();
  // Overlong forms, surrogates and code points past Unicode are not characters.
  const char32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
  if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return;
  // Only printable CP437 bytes: a typed ☺ must not arrive as the control code 0x01. A
  // typed ⌂ is the printable 0x7F; a DEL byte from the terminal never gets here.
  const auto byte = UnicodeToCp437(cp);
  if (byte && (*byte >= 0x80 || *byte == 0x7F)) Emit(keys::Char(*byte));
}

}  // namespace qn
