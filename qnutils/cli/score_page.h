// The score page for a BBS's web site: one HTML5 file that needs nothing else, so the
// sysop can copy it anywhere the web server reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/standings.h"
#include "platform/clock.h"

namespace qn {

// The page for these standings, made at `made`, as UTF-8.
std::string ScorePage(const std::vector<Standing>& standings, const DateTime& made);

// UTF-8 text made safe as HTML text or as a quoted attribute value: & < > " ' as
// character references, so it can open no tag, attribute or reference of its own.
std::string HtmlEscaped(std::string_view text);

}  // namespace qn
