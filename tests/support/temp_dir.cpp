/*
 * Makes a uniquely named folder and removes the whole tree in the destructor; write and makeDir
 * create missing parent folders on the way.
 */
#include "test_support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace test_support {

TempDir::TempDir(const std::string& prefix, const std::string& base) {
  std::error_code error;
  const std::filesystem::path parent =
      base.empty() ? std::filesystem::temp_directory_path(error) : std::filesystem::path(base);
  // error can be set just by the lookup of the system folder, so a given base is used as it is.
  std::string pattern = ((error ? std::filesystem::path("/tmp") : parent) / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  std::string full = at(relative);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary);
  out << bytes;
  // Closing flushes the buffer, so a write error that shows up late still reaches the test below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + full);
  return full;
}

std::string TempDir::makeDir(const std::string& relative) const {
  std::string full = at(relative);
  std::filesystem::create_directories(full);
  return full;
}

}  // namespace test_support
