#include <cstdio>

int main() {
  std::puts("floravin: not built yet");
  return 0;
}
