#include "cli/assignments.h"

#include <algorithm>

#include "config/names_table.h"
#include "config/settings_table.h"
#include "platform/cp437.h"
#include "ui/number_input.h"

namespace qn {

namespace {

constexpr std::string_view kTransportKey = "transport";
constexpr std::size_t kKeyColumn = 22;  // the longest key, industrial_territory, and two spaces

std::string Hex(uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int d = digits - 1; d >= 0; --d, value >>= 4) text[static_cast<std::size_t>(d)] = kDigits[value & 0xF];
  return text;
}

// A UTF-8 argument as CP437, as the names editor would store it when typed. Nothing, and
// `error` says why, when the bytes are not UTF-8, or a character has no CP437 form or is
// a control character, which no prompt stores.
std::optional<std::string> ToCp437(std::string_view utf8, std::string& error) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    const auto cp = NextUtf8(utf8, i);
    if (!cp) {
      error = "byte " + std::to_string(i + 1) + " (0x" + Hex(static_cast<uint8_t>(utf8[i]), 2) +
              ") is not UTF-8; give names in UTF-8";
      return std::nullopt;
    }
    if (*cp < 0x20 || *cp == 0x7F) {
      error = "a control character (0x" + Hex(*cp, 2) + ") cannot be part of a name";
      return std::nullopt;
    }
    const auto byte = UnicodeToCp437(*cp);
    if (!byte) {
      error = "\"" + std::string(utf8.substr(at, i - at)) + "\" (U+" + Hex(*cp, 4) + ") has no form in code page 437";
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

// How far apart two keys are: the edits (a character added, dropped, changed, or two
// swapped) that turn one into the other, letter case and '-' for '_' not counted.
std::size_t KeyDistance(std::string_view a, std::string_view b) {
  const auto fold = [](char c) {
    return c == '-' ? '_' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  };
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) && fold(a[i - 2]) == fold(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The key a mistyped one most likely meant: the nearest, when it is near enough to be a
// slip (a third of the typed key's letters, at most 3); nothing otherwise.
std::optional<std::string_view> NearestKey(std::string_view typed) {
  std::optional<std::string_view> best;
  std::size_t bestDistance = std::clamp<std::size_t>(typed.size() / 3, 1, 3) + 1;
  const auto consider = [&](std::string_view key) {
    if (const std::size_t d = KeyDistance(typed, key); d < bestDistance) best = key, bestDistance = d;
  };
  for (const Setting& s : kSettings) consider(s.key);
  for (const EditableName& n : kNames) consider(n.key);
  return best;
}

}  // namespace

std::optional<Assignment> ParseAssignment(std::string_view text, std::string& error) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) {
    error = "\"" + std::string(text) + "\" is not KEY=VALUE";
    return std::nullopt;
  }
  const std::string_view key = text.substr(0, eq);
  const std::string_view value = text.substr(eq + 1);
  Assignment a;
  for (const Setting& s : kSettings) {
    if (s.key != key) continue;
    const auto number = NumberInput(value);
    if (!number || !s.Accepts(*number)) {
      error = std::string(key) + ": \"" + std::string(value) + "\" is not a number from 1 to " + std::to_string(s.limit);
      return std::nullopt;
    }
    a.setting = &s;
    a.number = *number;
    return a;
  }
  for (const EditableName& n : kNames) {
    if (n.key != key) continue;
    std::string why;
    auto cp437 = ToCp437(value, why);
    if (!cp437 || cp437->empty()) {
      error = std::string(key) + ": " + (cp437 ? "a name cannot be empty" : why);
      return std::nullopt;
    }
    a.name = &n;
    a.text = std::move(*cp437);
    return a;
  }
  if (key == kTransportKey) {
    error = "the transport name is shown, not changed (the names editor does not offer it)";
  } else {
    error = "no setting or name \"" + std::string(key) + "\"";
    if (const auto meant = NearestKey(key)) error += "; did you mean " + std::string(*meant) + "?";
  }
  return std::nullopt;
}

void Apply(const Assignment& a, NamesRecord& names) {
  if (a.setting != nullptr) a.setting->Set(names, a.number);
  if (a.name != nullptr) names.Set(a.name->field, a.text);
}

std::vector<std::pair<std::string, std::string>> SettingsLines(const NamesRecord& names) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const Setting& s : kSettings) lines.emplace_back(s.key, std::to_string(s.Get(names)));
  for (const EditableName& n : kNames) lines.emplace_back(n.key, Cp437TextToUtf8(names.Get(n.field)));
  lines.emplace_back(kTransportKey, Cp437TextToUtf8(names.Get(NamesRecord::kTransportName)));
  return lines;
}

void DescribeKeys(std::ostream& out) {
  out << "Keys of the settings (a number from 1 to the highest, in decimal or $ hexadecimal):\n";
  for (const Setting& s : kSettings) {
    out << "  " << s.key << std::string(kKeyColumn - s.key.size(), ' ') << "1 to " << s.limit << '\n';
  }
  out << "Keys of the names (UTF-8 text of code page 437's characters, cut to the capacity):\n";
  for (const EditableName& n : kNames) {
    out << "  " << n.key << std::string(kKeyColumn - n.key.size(), ' ') << "up to " << n.field.capacity
        << " characters\n";
  }
}

}  // namespace qn
