// QNUTILS on Windows: the same program, its arguments read as the wide strings Windows
// keeps them in and handed on as UTF-8, as every path and name is inside the program.
#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "shell/interactive.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(qn_narrow(argv[i]));
  // Standard output is a console: what is for a person there (a bulletin) is shown in its
  // character set; a file or a pipe gets the bytes a BBS reads.
  DWORD mode = 0;
  const bool console = ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  const qn::CommandOutput output{std::cout, std::cerr, console};
  return qn::RunCommandLine(args, output, qn::RunInteractive);
}
