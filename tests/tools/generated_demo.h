// The demo mission as tools/make_demo writes it, generated once per test
// suite into a temporary directory that the suite's tests work in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "spice/toolkit_state.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace demo_test {

// make_demo run on dir (no display), with its status and output.
mt_test::toolResult makeDemo(const std::string& dir);

// A suite over one generated demo: SetUpTestSuite generates it, each test
// enters it (enterDemo) and leaves it when it ends.
class GeneratedDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Fails the test when the generation failed; otherwise a fresh toolkit and
  // the demo's directory as the working directory until leaveDemo (or the
  // test's end).
  void enterDemo();
  void leaveDemo() { cwd_.reset(); }
  static const mt_test::tempDir& demoDir() { return *dir_; }

 private:
  static mt_test::tempDir* dir_;
  static bool generated_;
  std::unique_ptr<spice_test::WorkingDir> cwd_;
};

}  // namespace demo_test
