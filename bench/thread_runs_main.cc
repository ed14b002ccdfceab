// zel-thread-runs: relocates projects through the library's C interface,
// either one after another on one thread or each on a thread of its own, all
// started at once, and prints the wall-clock seconds of the relocations
// (process start and exit not counted). The benchmark compares the two with
// the same number of zel processes (docs/performance.md).
//
//   zel-thread-runs --plant P [--engr E] [--threads] DIR...
//
// Each project's report is written beside it (DIR + ".report.txt"). Exit 0
// when every relocation returned ZEL_OK; 1 with each failure on standard error.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "zel/zel.h"

namespace {

// One project relocated on the calling thread; "" when it went well, else why.
std::string Relocate(const std::string& dir, const std::string& plant, const std::string& engr) {
  zel_project* project = nullptr;
  zel_status status = zel_project_open(dir.c_str(), nullptr, &project);
  if (status != ZEL_OK) return dir + ": open: " + zel_last_error();
  const std::string report = dir + ".report.txt";
  zel_relocation request = ZEL_RELOCATION_INIT;
  request.plant = plant.c_str();
  request.engineering = engr.empty() ? nullptr : engr.c_str();
  request.run.report_path = report.c_str();
  status = zel_relocate(project, &request, nullptr);
  std::string failure;
  if (status != ZEL_OK) failure = dir + ": relocate: " + zel_last_error();
  zel_project_close(project);
  return failure;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Relocates projects through the library, on one thread or one thread each"};
  std::string plant, engr;
  std::vector<std::string> dirs;
  bool threads = false;
  app.add_option("--plant", plant, "new plant location")->required();
  app.add_option("--engr", engr, "new engineering location");
  app.add_flag("--threads", threads, "each project on a thread of its own, all at once");
  app.add_option("DIR", dirs, "the projects")->required();
  CLI11_PARSE(app, argc, argv);

  std::vector<std::string> failures(dirs.size());
  const auto start = std::chrono::steady_clock::now();
  if (threads) {
    std::vector<std::thread> running;
    for (std::size_t i = 0; i < dirs.size(); ++i)
      running.emplace_back([&, i] { failures[i] = Relocate(dirs[i], plant, engr); });
    for (std::thread& thread : running) thread.join();
  } else {
    for (std::size_t i = 0; i < dirs.size(); ++i) failures[i] = Relocate(dirs[i], plant, engr);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  bool ok = true;
  for (const std::string& failure : failures) {
    if (failure.empty()) continue;
    std::fprintf(stderr, "zel-thread-runs: %s\n", failure.c_str());
    ok = false;
  }
  if (!ok) return 1;
  std::printf("%.6f\n", seconds);
  return 0;
}
