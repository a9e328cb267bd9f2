// Runs the real game binary headless, as a player's machine or a tool would,
// and reads back what it left: exit code, stdout, stderr and the trace.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace scenario {

namespace fs = std::filesystem;

struct GameRun {
  int exit_code = -1;
  std::string out, err;
  std::vector<nlohmann::json> trace;
  std::string trace_text;
};

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A scratch folder per test, removed at the end.
struct Sandbox {
  fs::path dir;
  Sandbox() {
    dir = fs::temp_directory_path() /
          ("holdrun-scenario-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Sandbox() { fs::remove_all(dir); }
  static int& counter() {
    static int n = 0;
    return n;
  }
  fs::path operator/(const std::string& name) const { return dir / name; }
};

// A run still going after this many seconds of real time is stopped (exit code 124), so no run of
// the binary can hang a test, even in the slowest build.
inline constexpr int kRunTimeoutSeconds = 900;

// `args` are passed through a shell, each quoted. `env` is prefixed as-is.
inline GameRun run_game(const Sandbox& box, const std::vector<std::string>& args,
                        const std::string& env = "") {
  GameRun r;
  const fs::path out = box / "stdout.txt", err = box / "stderr.txt", trace = box / "trace.jsonl";
  std::string cmd = env + (env.empty() ? "" : " ") + "timeout --kill-after=10 " +
                    std::to_string(kRunTimeoutSeconds) + " " + quote(HOLDRUN_BINARY) +
                    " --headless";
  bool has_trace = false;
  for (const std::string& a : args) {
    cmd += " " + quote(a);
    if (a == "--trace") has_trace = true;
  }
  if (!has_trace) cmd += " --trace " + quote(trace.string());
  cmd += " >" + quote(out.string()) + " 2>" + quote(err.string());
  const int status = std::system(cmd.c_str());
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(out);
  r.err = read_file(err);
  if (!has_trace) {
    r.trace_text = read_file(trace);
    std::istringstream lines(r.trace_text);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) r.trace.push_back(nlohmann::json::parse(line));
  }
  return r;
}

inline std::vector<nlohmann::json> events(const GameRun& r, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (const auto& e : r.trace)
    if (e["event"] == kind) out.push_back(e);
  return out;
}

}  // namespace scenario
