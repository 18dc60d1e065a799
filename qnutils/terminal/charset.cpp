#include "terminal/charset.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace qn {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// "UTF-8", "utf8", "UTF_8" ... all name the same set.
bool IsUtf8Name(std::string_view codeset) {
  std::string squeezed;
  for (char c : codeset) {
    if (c != '-' && c != '_') squeezed += Lower(c);
  }
  return squeezed == "utf8";
}

// TERM names of terminals that show CP437 bytes: SyncTERM, the ANSI-BBS entries, and the
// DOS ANSI.SYS family whose terminfo entries draw lines with CP437 bytes.
constexpr std::array<std::string_view, 2> kCp437Terms = {"ansi", "ansi-m"};
constexpr std::array<std::string_view, 7> kCp437TermFamilies = {"syncterm", "ansi-bbs",  "pcansi",  "ansi.sys",
                                                                "ansisys",  "nansi.sys", "nansisys"};

// TERM names of terminals without the VT100 line-drawing set (beside the CP437 ones).
constexpr std::array<std::string_view, 3> kNoLineDrawingTerms = {"", "unknown", "vt52"};

// A setting as a message shows it: printable ASCII as it is, every other byte as \xNN, so
// no control byte in it reaches the terminal the message is printed on.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += c;
    } else {
      const char* digits = "0123456789ABCDEF";
      out += std::string("\\x") + digits[b >> 4] + digits[b & 15];
    }
  }
  return out;
}

}  // namespace

bool IsCp437Term(std::string_view term) {
  for (auto name : kCp437Terms) {
    if (SameIgnoringCase(term, name)) return true;
  }
  for (auto family : kCp437TermFamilies) {
    if (StartsWith(term, family)) return true;
  }
  return false;
}

LineDrawing LineDrawingForTerm(std::string_view term) {
  if (IsCp437Term(term) || StartsWith(term, "dumb")) return LineDrawing::Plain;
  for (auto name : kNoLineDrawingTerms) {
    if (SameIgnoringCase(term, name)) return LineDrawing::Plain;
  }
  return LineDrawing::Vt100;
}

std::optional<Charset> ChooseCharset(const char* setting, std::string_view term, std::string_view codeset,
                                     std::string& error) {
  if (setting != nullptr && *setting != '\0') {
    const std::string_view value(setting);
    if (SameIgnoringCase(value, "utf8")) return Charset::Utf8;
    if (SameIgnoringCase(value, "cp437")) return Charset::Cp437;
    if (SameIgnoringCase(value, "ascii")) return Charset::Ascii;
    error = std::string(kCharsetVariable) + " is \"" + Printable(value) + "\"; it must be utf8, cp437 or ascii.";
    return std::nullopt;
  }
  if (IsCp437Term(term)) return Charset::Cp437;
  return IsUtf8Name(codeset) ? Charset::Utf8 : Charset::Ascii;
}

std::string_view CodesetOfLocaleName(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  name.remove_prefix(dot + 1);
  return name.substr(0, name.find('@'));
}

}  // namespace qn
