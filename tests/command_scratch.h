// For tests that run one of our programs as a user would: a scratch folder per test, and a run of
// a binary with its arguments (each quoted for the shell) that gives back the exit code and what
// it printed on stdout and stderr.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Single quotes for the shell, with any single quote inside kept.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  int exit_code = -1;
  std::string out, err;
};

// A fresh folder under the temp directory for each test, named after the program and the test,
// removed afterwards.
class CommandScratch : public ::testing::Test {
 protected:
  explicit CommandScratch(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (prefix_ + "_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs `binary` with `args`; `env` ("NAME=value ...") goes before it on the command line.
  Result Run(const std::string& binary, const std::vector<std::string>& args,
             const std::string& env = "") {
    std::string cmd = env.empty() ? "" : env + " ";
    cmd += Quote(binary);
    for (const std::string& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote((dir / "out.txt").string()) + " 2>" + Quote((dir / "err.txt").string());
    const int status = std::system(cmd.c_str());
    Result r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(dir / "out.txt");
    r.err = ReadFile(dir / "err.txt");
    return r;
  }

  std::filesystem::path dir;

 private:
  std::string prefix_;
};

}  // namespace test_support
