// std::source_location for clang 14 with libstdc++ 12: the library's header declares it
// only for compilers with __builtin_source_location (clang 15 and later), so the fuzz
// build, which must use clang for libFuzzer, gets it from clang's older builtins instead.
// Force-included (-include) into every file of that build; a compiler that has the
// builtin uses the standard header and this file adds nothing.
#pragma once

#if defined(__clang__) && !__has_builtin(__builtin_source_location)
#include <cstdint>

namespace std {

struct source_location {
  // The builtins in default arguments take the place of the call, as the standard's
  // current() does: a function with `where = source_location::current()` sees its caller.
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION(),
                                           uint_least32_t line = __builtin_LINE(),
                                           uint_least32_t column = __builtin_COLUMN()) noexcept {
    source_location where;
    where.file_ = file;
    where.function_ = function;
    where.line_ = line;
    where.column_ = column;
    return where;
  }

  constexpr source_location() noexcept = default;
  constexpr uint_least32_t line() const noexcept { return line_; }
  constexpr uint_least32_t column() const noexcept { return column_; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  uint_least32_t line_ = 0;
  uint_least32_t column_ = 0;
};

}  // namespace std
#endif
