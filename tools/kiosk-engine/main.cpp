// Engine console: runs engine commands from the command line.
#include <cstdio>

int main() {
  std::puts("kiosk-engine: not ready");
  return 0;
}
