#include "platform/debug_console.h"

#include <cstdio>
#include <cstring>

bool isDebugArgument(int argc, char** argv) {
  return argc > 1 && argv && argv[1] && std::strcmp(argv[1], "debug") == 0;
}

void openDebugConsole() {
  std::fflush(stdout);
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}
