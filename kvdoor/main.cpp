// KVDOOR: run by the BBS before it starts the game for a caller.
#include <cstdio>
#include <string>
#include <vector>

#include "messages.h"
#include "run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  qn::kvdoor::Messages out;
  int code = qn::kvdoor::Run(args, out);
  std::fwrite(out.text.data(), 1, out.text.size(), stdout);
  std::fflush(stdout);
  std::fwrite(out.reasons.data(), 1, out.reasons.size(), stderr);
  return code;
}
