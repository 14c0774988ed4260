// Entry: chooses the command-line mode.
#include <cstdio>

int main() {
  std::fputs("purrlin: app mode is not built yet\n", stderr);
  return 0;
}
