// Writes the scaling tables into docs/scaling-fields.md (the path is the only
// argument), between the markers of its generated section.
#include <fstream>
#include <iostream>
#include <sstream>

#include "scaling/scaling_tables.h"
#include "tools/doc_section.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zel-scaling-fields-doc DOC.md\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream document;
  document << in.rdbuf();
  if (!in) {
    std::cerr << "zel-scaling-fields-doc: cannot read " << argv[1] << "\n";
    return 1;
  }
  const auto written = zel_tools::WithGeneratedSection(document.str(), ScalingFieldTables());
  if (!written) {
    std::cerr << "zel-scaling-fields-doc: " << argv[1] << " has no generated section\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::trunc);
  out << *written;
  out.close();
  if (!out) {
    std::cerr << "zel-scaling-fields-doc: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
