// Writes its arguments to the file named by ARGV_ECHO_OUT, each followed by a NUL byte,
// and exits with the code in ARGV_ECHO_EXIT (0 by default).
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (const char* out = std::getenv("ARGV_ECHO_OUT")) {
    if (FILE* f = std::fopen(out, "wb")) {
      for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
      std::fclose(f);
    }
  }
  const char* code = std::getenv("ARGV_ECHO_EXIT");
  return code ? std::atoi(code) : 0;
}
