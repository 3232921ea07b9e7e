/*
 * Makes a uniquely named directory for one test, removes it with its contents when the tempDir
 * goes, and writes and reads files; pngSize reads a PNG's size through readWholeFile.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace mt_test {

tempDir::tempDir(const std::string& tag) {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the trailing XXXXXX in place, so
  // the pattern is copied into a writable, NUL-ended buffer.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-" + tag + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
}

tempDir::~tempDir() {
  // An empty path means mkdtemp failed, so there is nothing to remove.
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

bool tempDir::write(const std::string& rel, const std::string& content) const {
  fs::path p = *this / rel;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary);
  out << content;
  return out.good();
}

bool tempDir::makeDir(const std::string& rel) const {
  std::error_code ec;
  fs::create_directories(*this / rel, ec);
  return !ec;
}

std::string readWholeFile(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  if (ok) *ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::pair<int, int> pngSize(const std::string& path) {
  bool ok = false;
  const std::string png = readWholeFile(path, &ok);
  // The 24 bytes reach the end of the height field, and bytes 1 to 3 of a PNG read "PNG".
  if (!ok || png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  // The IHDR chunk's width and height, big-endian, at bytes 16 and 20.
  auto be32 = [&](size_t at) {
    // For example, bytes 00 00 03 20 give 800.
    return (int)(((unsigned)(unsigned char)png[at] << 24) |
                 ((unsigned)(unsigned char)png[at + 1] << 16) |
                 ((unsigned)(unsigned char)png[at + 2] << 8) | (unsigned char)png[at + 3]);
  };
  return {be32(16), be32(20)};
}

}  // namespace mt_test
