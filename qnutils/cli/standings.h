// The players' empires ranked by score, as every score listing shows them, and their names
// as a listing may show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/empire_record.h"

namespace qn {

struct Standing {
  int rank;
  const EmpireRecord* empire;  // into the table the standings were made from
  int64_t territories;         // all six kinds together
};

// The players' empires, highest score first; equal scores share a rank (1, 2, 2, 4) and
// keep their slot order. The computer empire (player id 0) is no player and is not ranked.
std::vector<Standing> Standings(const EmpireTable& table);

// A stored name (CP437) with every control byte shown as a space: on a caller's terminal
// it would move the cursor or start an escape sequence, and on a web page it has no glyph.
std::string PrintableName(std::string name);

}  // namespace qn
