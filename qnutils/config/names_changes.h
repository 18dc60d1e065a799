// What a save of the names record changes, as the change log records it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace qn {

// "key: old -> new" for each setting and name (keys as `qnutils set` takes them, names
// quoted and escaped) that differs between the two records.
std::vector<std::string> NamesChanges(const NamesRecord& before, const NamesRecord& after);

}  // namespace qn
