// A stand-in for the window in the Windows build's tests: it writes the arguments it was given
// and the launcher's variable, one a line, into the file named by SKELVANE_STAND_IN_OUTPUT.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* output = std::getenv("SKELVANE_STAND_IN_OUTPUT");
  if (output == nullptr) return 2;
  std::FILE* file = std::fopen(output, "wb");
  if (file == nullptr) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
  const char* launcher = std::getenv("SKELVANE_LAUNCHER");
  std::fprintf(file, "launcher %s\n", launcher != nullptr ? launcher : "<none>");
  return std::fclose(file) == 0 ? 0 : 1;
}
