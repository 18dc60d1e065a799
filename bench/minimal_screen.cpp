// The least a program can do to show one full 80x25 colour screen: alternate screen,
// 2,000 cells in one write, cursor shown; then it waits for a key and ends.
#include <string>
#include <unistd.h>

int main() {
  std::string out = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J\x1b[?25l\x1b[H\x1b[97;44m";
  for (int row = 0; row < 25; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + "H";
    out += std::string(80, 'x');
  }
  out += "\x1b[H\x1b[?25h";
  if (write(1, out.data(), out.size()) < 0) return 1;
  char c;
  if (read(0, &c, 1) < 0) return 1;
  const char leave[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
  return write(1, leave, sizeof leave - 1) < 0;
}
