// zel: the command-line host of the relocation library.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "cli/command.h"
#include "host/host_log.h"
#include "host/services.h"
#include "host/store_file.h"

namespace zel_cli {
std::map<std::string, CommandSetup>& Registrations();
}

int main(int argc, char** argv) {
  CLI::App app{"zel: relocates plant cost estimates between locations"};
  app.require_subcommand(1);
  app.fallthrough();
  std::string cache_dir;
  std::string host_log;
  app.add_option("--cache-dir", cache_dir,
                 "the installation's system cache directory, which holds the relocation database "
                 "ZEL (default: $ZEL_SYSTEM_CACHE_DIR, else the shipped sample data)");
  app.add_option("--host-log", host_log,
                 "append one JSON line per host service call (messages, status) to this file");

  int status = 0;
  for (auto& [key, setup] : zel_cli::Registrations()) setup(app, &status);

  app.parse_complete_callback([&] {
    if (!cache_dir.empty()) zu::SetCacheDirOverride(cache_dir.c_str());
    if (!host_log.empty() && !zu::SetHostLogFile(host_log)) {
      throw CLI::ValidationError("--host-log", "cannot open " + host_log + " for appending");
    }
  });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    zu::StoreFile::CloseAll();
    return code == 0 ? 0 : zel_cli::kUsageError;
  }
  zu::StoreFile::CloseAll();
  std::fflush(stdout);
  return status;
}
