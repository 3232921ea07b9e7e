// C-kernel table and pointing lookup. See ck.h.
#include "spice/ck.h"

namespace spice {

void ckLoad(std::shared_ptr<DafFile> file) { (void)file; }

void ckUnload(const std::string& path) { (void)path; }

bool ckFrameRotation(int classId, double et, double R[3][3], int* refFrameId) {
  (void)classId;
  (void)et;
  (void)R;
  (void)refFrameId;
  return false;
}

}  // namespace spice
