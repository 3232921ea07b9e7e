// Loading and unloading kernels (furnsh_c, unload_c) and the table of loaded
// files.
//
// What the user sees for bad input (the error signalled; what stays loaded):
//   - missing file:                     SPICE(NOSUCHFILE); nothing changes.
//   - a file of a meta-kernel missing:  SPICE(NOSUCHFILE) naming it and the
//                                       meta-kernel; the files listed before it
//                                       stay loaded, the later ones are not loaded.
//   - text kernel with a syntax error:  SPICE(BADKERNELSYNTAX) naming the file
//                                       and line; none of its assignments are
//                                       kept (the pool is as before).
//   - binary file that is not a valid DAF (truncated, bad ID word, garbage):
//                                       the DAF reader's error; nothing changes.
//   - a transfer-format file:           SPICE(TRANSFERFILE).
//   - a file with binary content that is neither DAF nor DAS:
//                                       SPICE(INVALIDFILETYPE).
// DAS files (shape and event kernels) are recognised, registered and passed over.
#pragma once
#include <string>
#include <vector>

namespace spice {

struct LoadedKernel {
  std::string path;    // as given to furnsh (or as built from a meta-kernel)
  std::string kind;    // "SPK", "PCK", "CK", "TEXT", "META", "DAS", "DAF"
  std::string source;  // the meta-kernel that loaded it, or ""
};

void loadKernel(const std::string& path);
void unloadKernel(const std::string& path);
std::vector<LoadedKernel> loadedKernels();
// Whether a kernel of this kind (as in LoadedKernel::kind) is loaded.
bool kernelKindLoaded(const std::string& kind);

}  // namespace spice
