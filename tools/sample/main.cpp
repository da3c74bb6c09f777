#include <cstdio>

// The command line comes with the sample generator; until then it says so.
int main() {
  std::fputs("eleve-sample: not built yet\n", stderr);
  return 1;
}
