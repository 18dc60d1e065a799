// The key decoder on arbitrary bytes: the keys must not depend on how the bytes were cut
// into reads, as long as each pause between reads stays shorter than the escape delay (a
// slow SSH link delivers a key sequence in pieces). The same bytes fed whole, fed in
// pieces chosen by the input, and fed one byte at a time give the same keys, and every
// key is one that DOS could give.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "terminal/key_decoder.h"

namespace {

using qn::Key;
using qn::KeyDecoder;

// A pause that must not count as the end of a sequence: Elapsed() reports time in as
// many steps as the reader happened to wake up, all shorter than the delay together.
struct Plan {
  uint32_t state;
  uint32_t Next(uint32_t range) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  }
};

std::vector<Key> Drain(KeyDecoder& decoder, std::vector<Key> keys = {}) {
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

// Feeds the pieces with pauses before each, then lets the delay pass so that whatever
// is pending settles.
std::vector<Key> Decode(int delay, qn::Charset charset, std::string_view bytes, Plan* plan) {
  KeyDecoder decoder(delay, charset);
  std::vector<Key> keys;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t length = bytes.size() - at;
    if (plan != nullptr) {
      length = std::min<std::size_t>(length, 1 + plan->Next(16));
      uint32_t pause = plan->Next(static_cast<uint32_t>(delay));  // 0 .. delay - 1
      while (pause > 0) {
        const uint32_t step = 1 + plan->Next(pause);
        decoder.Elapsed(static_cast<int>(step));
        pause -= step;
      }
    }
    decoder.Feed(bytes.substr(at, length));
    keys = Drain(decoder, std::move(keys));
    at += length;
  }
  decoder.Elapsed(delay);
  if (decoder.MsUntilTimeout() != -1) qn::fuzz::Fail("a sequence is still pending after the escape delay");
  return Drain(decoder, std::move(keys));
}

bool IsDosKey(const Key& k) {
  if (k.code != 0) return k.scan == 0;
  return (k.scan >= 59 && k.scan <= 68) || k.scan == 71 || k.scan == 72 || k.scan == 73 || k.scan == 75 ||
         k.scan == 77 || (k.scan >= 79 && k.scan <= 83);
}

std::string Show(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys) s += std::to_string(k.code) + "/" + std::to_string(k.scan) + " ";
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Character set, escape delay (1 to 200 ms) and four bytes that choose the pieces, then
  // the bytes the terminal sent.
  if (size < 6) return 0;
  const qn::Charset charsets[] = {qn::Charset::Utf8, qn::Charset::Cp437, qn::Charset::Ascii};
  const qn::Charset charset = charsets[data[0] % 3];
  const int delay = 1 + data[1] % 200;
  Plan plan{};
  std::memcpy(&plan.state, data + 2, sizeof plan.state);
  const std::string_view bytes = qn::fuzz::AsText(data + 6, size - 6);

  const std::vector<Key> whole = Decode(delay, charset, bytes, nullptr);
  for (const Key& k : whole)
    if (!IsDosKey(k)) qn::fuzz::Fail("a key DOS never gives", Show({k}));
  const std::vector<Key> pieces = Decode(delay, charset, bytes, &plan);
  if (pieces != whole) qn::fuzz::Fail("pieces give other keys", "whole: " + Show(whole) + "\npieces: " + Show(pieces));

  KeyDecoder single(delay, charset);
  std::vector<Key> bytewise;
  for (char c : bytes) {
    single.Elapsed(delay - 1);
    single.Feed(std::string_view(&c, 1));
    bytewise = Drain(single, std::move(bytewise));
  }
  single.Elapsed(delay);
  bytewise = Drain(single, std::move(bytewise));
  if (bytewise != whole) qn::fuzz::Fail("single bytes give other keys", "whole: " + Show(whole) + "\nbytes: " + Show(bytewise));
  return 0;
}
