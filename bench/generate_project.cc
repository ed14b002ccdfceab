// zel-generate-project N [SAMPLE]: writes a project interchange file with N
// entries in each grown set (project_generator.h) on standard output. SAMPLE
// defaults to the sample project of the source tree.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "bench/project_generator.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes a large project interchange file on standard output"};
  long n = 0;
  std::string sample_path = ZEL_SOURCE_DATA_DIR "/sample-project.json";
  app.add_option("N", n, "entries in each grown set")->required()->check(CLI::PositiveNumber);
  app.add_option("SAMPLE", sample_path, "the sample project interchange file")
      ->check(CLI::ExistingFile);
  CLI11_PARSE(app, argc, argv);

  std::ifstream in(sample_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::ios::sync_with_stdio(false);
  std::string error;
  if (!zel_bench::WriteGeneratedProject(text.str(), n, std::cout, error)) {
    std::cerr << "zel-generate-project: " << sample_path << ": " << error << '\n';
    return 2;
  }
  return 0;
}
