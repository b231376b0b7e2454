// assetgen: draws, synthesises and writes every resource of the game.
//
//   assetgen --out DIR --font FONT [--licence FILE] [--jobs N]
//   assetgen --sheet FILE.png --font FONT
//   assetgen --check
#include "generator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: assetgen --out DIR --font FONT [--licence FILE] [--jobs N]\n"
               "       assetgen --sheet FILE.png --font FONT\n"
               "       assetgen --check\n");
  return 2;
}

}  // namespace

// Exits with 0 on success, 1 when the check finds problems or the work throws, and 2 for wrong
// usage. The check wins over the sheet, and the sheet over a full run.
int main(int argc, char** argv) {
  assetgen::Options options;
  // hardware_concurrency() may return 0 when the number is unknown, hence the lower limit of 1.
  options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string sheet;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument and moves the loop past it. At the end of the line it returns an
    // empty string, which --jobs turns into 0 and the test before generate() rejects.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) return {};
      return argv[++i];
    };
    if (arg == "--out")
      options.out = value();
    else if (arg == "--font")
      options.font = value();
    else if (arg == "--licence")
      options.licence = value();
    else if (arg == "--jobs")
      options.jobs = std::atoi(value().c_str());
    else if (arg == "--sheet")
      sheet = value();
    else if (arg == "--check")
      check = true;
    else
      return usage();
  }
  try {
    if (check) {
      auto problems = assetgen::coverageProblems();
      for (const std::string& p : problems) std::fprintf(stderr, "assetgen: %s\n", p.c_str());
      return problems.empty() ? 0 : 1;
    }
    // Tested after the check, which needs no font, and before the two modes that do.
    if (options.font.empty()) return usage();
    if (!sheet.empty()) {
      assetgen::writeContactSheet(sheet, options.font);
      return 0;
    }
    if (options.out.empty() || options.jobs < 1) return usage();
    assetgen::generate(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
