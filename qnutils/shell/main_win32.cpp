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
  // Output to a console is shown as written (colours and all); to a file or a pipe it is
  // text, as a program's output is on Windows.
  DWORD mode = 0;
  const bool console = ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  const qn::CommandOutput output{std::cout, std::cerr, console};
  return qn::RunCommandLine(args, output, qn::RunInteractive);
}
