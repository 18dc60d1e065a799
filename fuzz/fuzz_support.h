// What the fuzz targets share: cutting one input into parts, a scratch folder in memory,
// and stopping loudly when a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qn::fuzz {

// The parts of an input between `separator`s; an input without one is a single part.
inline std::vector<std::string_view> SplitParts(std::string_view input, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = input.find(separator);
    parts.push_back(input.substr(0, at));
    if (at == std::string_view::npos) return parts;
    input.remove_prefix(at + separator.size());
  }
}

inline std::string_view AsText(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of its own for one fuzzing process, in memory where the machine has a tmpfs at
// /dev/shm (every execution writes files), else in the temporary folder. It goes when
// the process ends normally; after a finding it stays for a look.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* name) {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    std::string pattern = (base / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Everything inside goes; the folder stays.
  void Empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(entry.path());
  }

 private:
  std::filesystem::path path_;
};

// The scratch folder of this fuzzing process, made on first use.
inline const ScratchFolder& Scratch() {
  static const ScratchFolder scratch("qn-fuzz");
  return scratch;
}

// A property that does not hold is a finding: say which, and stop so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "property failed: %s\n%s\n", what, detail.c_str());
  std::abort();
}

}  // namespace qn::fuzz
