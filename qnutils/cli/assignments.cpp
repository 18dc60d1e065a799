#include "cli/assignments.h"

#include "config/names_table.h"
#include "config/settings_table.h"
#include "platform/cp437.h"
#include "ui/number_input.h"

namespace qn {

namespace {

constexpr std::string_view kTransportKey = "transport";

// The next character of a UTF-8 text; nothing when the bytes are not UTF-8.
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<uint8_t>(s[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  for (; extra > 0; --extra) {
    if (i == s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3Fu);
  }
  return cp;
}

// A UTF-8 argument as CP437, as the names editor would store it when typed; nothing
// when a character has no CP437 form or is a control character, which no prompt stores.
std::optional<std::string> ToCp437(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto cp = NextUtf8(utf8, i);
    if (!cp || *cp < 0x20 || *cp == 0x7F) return std::nullopt;
    const auto byte = UnicodeToCp437(*cp);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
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
    auto cp437 = ToCp437(value);
    if (!cp437 || cp437->empty()) {
      error = std::string(key) + (cp437 ? ": a name cannot be empty"
                                        : ": the name has a character that code page 437 has not, or a control character");
      return std::nullopt;
    }
    a.name = &n;
    a.text = std::move(*cp437);
    return a;
  }
  error = key == kTransportKey ? "the transport name is shown, not changed (the names editor does not offer it)"
                               : "no setting or name \"" + std::string(key) + "\"";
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

}  // namespace qn
