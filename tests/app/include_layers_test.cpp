// The folders of src/ include one another only downward: app -> render ->
// scene -> geometry, with spice and platform at the bottom; outside src/spice
// the toolkit is reached only through spice/spice.h. The one exception is
// spice/file_bytes.h, the program's one opening of a named file for reading,
// which every layer uses (geometry included).
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/paths.h"

namespace {

// The folders each folder of src/ may include (its own included).
const std::map<std::string, std::set<std::string>>& allowedFolders() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"spice", {"spice"}},
      {"platform", {"platform"}},
      {"geometry", {"geometry", "spice"}},
      {"scene", {"scene", "geometry", "spice"}},
      {"render", {"render", "scene", "geometry", "spice"}},
      {"app", {"app", "render", "scene", "geometry", "spice", "platform"}},
  };
  return allowed;
}

// The includes of `text` (a source of src/<folder>) that break the layering,
// each as "<name>:<line>: <include line>".
std::vector<std::string> badIncludes(const std::string& folder, const std::string& name,
                                     const std::string& text) {
  std::vector<std::string> bad;
  const std::set<std::string>& allowed = allowedFolders().at(folder);
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line.compare(hash, 1, "#") != 0) continue;
    size_t word = line.find_first_not_of(" \t", hash + 1);
    if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
    size_t open = line.find('"', word);
    if (open == std::string::npos) continue;  // <system> headers
    size_t close = line.find('"', open + 1);
    std::string path = line.substr(open + 1, close == std::string::npos ? close : close - open - 1);
    size_t slash = path.find('/');
    std::string target = slash == std::string::npos ? folder : path.substr(0, slash);
    bool ok = allowed.count(target) > 0;
    if (ok && target == "spice" && folder != "spice")
      ok = path == "spice/file_bytes.h" || (path == "spice/spice.h" && folder != "geometry");
    if (!ok) bad.push_back(name + ":" + std::to_string(n) + ": " + line);
  }
  return bad;
}

TEST(IncludeLayers, TheCheckFindsUpwardIncludes) {
  struct Case {
    const char* folder;
    const char* text;
    size_t bad;
  } cases[] = {
      {"scene", "#include \"scene/camera.h\"\n#include \"geometry/vectors.h\"\n", 0},
      {"scene", "#include \"render/colors.h\"\n", 1},
      {"geometry", "  #  include \"scene/camera.h\" // up\n", 1},
      {"render", "#include \"app/menu_bar.h\"\n#include \"spice/spice.h\"\n", 1},
      {"render", "#include \"spice/pool.h\"\n", 1},
      {"geometry", "#include \"spice/file_bytes.h\"\n", 0},
      {"geometry", "#include \"spice/spice.h\"\n", 1},
      {"render", "#include \"spice/file_bytes.h\"\n", 0},
      {"spice", "#include \"spice/pool.h\"\n#include <cstdio>\n", 0},
      {"platform", "#include \"geometry/helpers.h\"\n", 1},
      {"app", "#include \"platform/window_icon.h\"\n#include \"render/colors.h\"\n", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(badIncludes(c.folder, "x.cpp", c.text).size(), c.bad) << c.folder << ": " << c.text;
}

TEST(IncludeLayers, NoFolderOfSrcIncludesAHigherOne) {
  int files = 0;
  for (const auto& entry : allowedFolders()) {
    const std::string& folder = entry.first;
    std::string dir = mt_test::sourceDir() + "/src/" + folder;
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      bool source = name.size() > 2 && (name.rfind(".h") == name.size() - 2 ||
                                        name.rfind(".c") == name.size() - 2 ||
                                        name.rfind(".cpp") == name.size() - 4);
      if (!source) continue;
      std::ifstream f(dir + "/" + name);
      ASSERT_TRUE(f) << dir << "/" << name;
      std::stringstream text;
      text << f.rdbuf();
      ++files;
      for (const std::string& b : badIncludes(folder, "src/" + folder + "/" + name, text.str()))
        ADD_FAILURE() << b;
    }
    closedir(d);
  }
  EXPECT_GT(files, 100);
}

}  // namespace
