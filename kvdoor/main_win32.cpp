// KVDOOR on Windows: the same program, its arguments (paths, a caller's name) read as the
// wide strings Windows keeps them in and handed on as UTF-8.
#include <cstdio>
#include <string>
#include <vector>

#include "messages.h"
#include "run.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(qn_narrow(argv[i]));
  qn::kvdoor::Messages out;
  int code = qn::kvdoor::Run(args, out);
  std::fwrite(out.text.data(), 1, out.text.size(), stdout);
  std::fflush(stdout);
  std::fwrite(out.reasons.data(), 1, out.reasons.size(), stderr);
  return code;
}
