/*
 * Generates the demo once per suite by running make_demo into a temporary directory; each test
 * then fails early if that run failed, or else gets a fresh toolkit with the demo's directory as
 * its working directory.
 */
#include "generated_demo.h"

#include "support/paths.h"

namespace demo_test {

mt_test::toolResult makeDemo(const std::string& dir) {
  return mt_test::runTool({mt_test::binaryDir() + "/tools/make_demo", dir},
                          mt_test::environmentWith("DISPLAY", nullptr), 120);
}

mt_test::tempDir* GeneratedDemo::dir_ = nullptr;
bool GeneratedDemo::generated_ = false;

void GeneratedDemo::SetUpTestSuite() {
  dir_ = new mt_test::tempDir("demo");
  // Only a zero exit status counts as generated; the outcome is kept for enterDemo to report, so
  // the suite itself does not fail here.
  generated_ = makeDemo(dir_->path()).status == 0;
}

void GeneratedDemo::TearDownTestSuite() {
  delete dir_;
  dir_ = nullptr;
}

void GeneratedDemo::enterDemo() {
  ASSERT_TRUE(generated_) << "make_demo failed";
  spice_test::freshToolkit();
  cwd_.reset(new spice_test::WorkingDir(dir_->path()));
}

}  // namespace demo_test
