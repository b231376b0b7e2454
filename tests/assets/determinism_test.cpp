// Two generation runs, with different numbers of worker threads, write identical bytes, and
// the build's own Resources/ matches them.
#include "asset_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "test_support/temp_dir.h"

namespace fs = std::filesystem;
using namespace assets_test;

namespace {

std::map<std::string, std::vector<unsigned char>> tree(const fs::path& root) {
  std::map<std::string, std::vector<unsigned char>> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = readBytes(e.path());
  return files;
}

int runAssetgen(const fs::path& out, int jobs) {
  const std::string cmd = std::string("\"") + ASSETGEN_PATH + "\" --out \"" + out.string() + "\" --font \"" +
                          ASSETGEN_FONT + "\" --jobs " + std::to_string(jobs);
  return std::system(cmd.c_str());
}

}  // namespace

TEST(Determinism, TwoRunsWriteTheSameBytes) {
  const test_support::TempDir dirA("gloop-assets-a"), dirB("gloop-assets-b");
  const fs::path a = dirA.path(), b = dirB.path();
  ASSERT_EQ(runAssetgen(a, 1), 0);
  ASSERT_EQ(runAssetgen(b, 4), 0);
  const auto ta = tree(a), tb = tree(b);
  ASSERT_FALSE(ta.empty());
  ASSERT_EQ(ta.size(), tb.size());
  for (const auto& [name, bytes] : ta) {
    ASSERT_TRUE(tb.count(name)) << name;
    EXPECT_TRUE(bytes == tb.at(name)) << name << " differs between runs";
  }
  // What the build generated is what the generator writes now.
  for (const auto& [name, bytes] : ta) {
    EXPECT_TRUE(readBytes(resourceRoot() / name) == bytes) << name << " in the build is stale";
  }
}
