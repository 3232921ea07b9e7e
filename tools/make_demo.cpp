// make_demo: writes the demo mission (a made-up comet with its moonlet, a
// probe with two cameras, SPICE kernels, images, user data and an
// observation sequence) into missions/Demo_Comet of a working directory.
//
//   make_demo [WORKING_DIRECTORY]     (default: the current directory)
//
// The files are the same at every run. Exit status 0 on success, 1 with a
// message when a file cannot be written.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "demo/demo_mission.h"
#include "demo/demo_model.h"

int main(int argc, char** argv) {
  // A write past the file size limit fails with its error and is reported.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc > 2) {
    std::fprintf(stderr, "usage: make_demo [WORKING_DIRECTORY]\n");
    return 1;
  }
  if (argc == 2 && ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "make_demo: cannot enter %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::string error;
  if (!demo::generateDemoMission(&error)) {
    std::fprintf(stderr, "make_demo: %s\n", error.c_str());
    return 1;
  }
  std::printf("make_demo: wrote %s\n", demo::kPackageFile);
  return 0;
}
