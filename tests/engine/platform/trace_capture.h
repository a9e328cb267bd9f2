// Test helper: opens the process-wide trace into a scratch file and reads its lines back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/trace.h"

namespace eng::test {

// A fresh scratch path for this test (removed when the scratch dir is).
inline std::string scratch_path(const std::string& leaf) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + "holdrun_platform_" + info->test_suite_name() + "_" + info->name() +
         "_" + leaf;
}

class TraceCapture {
 public:
  TraceCapture() : path_(scratch_path("trace.jsonl")) {
    std::string error;
    EXPECT_TRUE(tracer().open(path_, &error)) << error;
  }
  ~TraceCapture() {
    tracer().close();
    std::remove(path_.c_str());
  }
  // Closes the trace and returns what was written.
  std::vector<std::string> lines() {
    tracer().close();
    std::vector<std::string> out;
    std::ifstream in(path_);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

 private:
  std::string path_;
};

}  // namespace eng::test
