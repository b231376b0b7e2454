// Writing the whole resource tree, and the contact sheet for review.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

/// What a generation run needs.
struct Options {
  std::filesystem::path out;  ///< resource root to write (created if missing)
  std::string font;           ///< font file copied as the game's font and used for lettering
  std::string licence;        ///< licence text copied beside the font; empty to skip
  int jobs = 1;               ///< worker threads
};

/// Names in the catalogue without a drawer, recipe or text, and drawers, recipes or texts that
/// the catalogue does not name; empty when the two agree.
std::vector<std::string> coverageProblems();

/// Writes every image (both resolutions), atlas, sound, text table, the font and its licence.
/// Throws std::runtime_error with the cause on the first failure.
void generate(const Options& options);

/// Writes one PNG showing every picture and atlas frame with its name, for review.
void writeContactSheet(const std::filesystem::path& file, const std::string& font);

}  // namespace assetgen
