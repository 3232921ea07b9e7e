// A fresh temporary directory for one test, removed with everything in it
// when the object goes.
#pragma once

#include <string>
#include <utility>

namespace mt_test {

class tempDir {
 public:
  // Creates $TMPDIR/mt-<tag>-XXXXXX (or /tmp/...); path() is "" on failure.
  explicit tempDir(const std::string& tag = "test");
  ~tempDir();
  tempDir(const tempDir&) = delete;
  tempDir& operator=(const tempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }
  // Writes `content` byte for byte at rel, creating the directories; false
  // when it cannot.
  bool write(const std::string& rel, const std::string& content) const;
  bool makeDir(const std::string& rel) const;

 private:
  std::string path_;
};

// The whole file at `path`; *ok (when given) says whether it could be read.
std::string readWholeFile(const std::string& path, bool* ok = nullptr);

// Width and height in the header of the PNG file at `path`; (0, 0) when the
// file cannot be read or is not a PNG.
std::pair<int, int> pngSize(const std::string& path);

}  // namespace mt_test
