// The player profile reader over any `user.json`: loading never crashes or throws, the clamped
// counters are never negative, the achievements are padded, level names stay terminated, and
// what the profile writes back reads back to the same profile.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <json/value.h>

#include "GloopUser.h"
#include "fuzz_support.h"
#include "stage/file_utils.h"

namespace {

const std::string& profileFolder() {
  static const std::string folder = [] {
    fuzz::silenceLogs();
    stage::FileUtils::getInstance()->setWritablePath(fuzz::scratchDir());
    return fuzz::scratchDir();
  }();
  return folder;
}

// True when every text inside `value` is well-formed UTF-8: only such texts survive the JSON
// writer byte for byte (it escapes the rest).
bool textsAreUtf8(const Json::Value& value) {
  if (value.isString()) return fuzz::isValidUtf8(value.asString());
  if (value.isArray() || value.isObject()) {
    for (const Json::Value& child : value) {
      if (!textsAreUtf8(child)) return false;
    }
  }
  return true;
}

void checkInvariants(const GloopUser& user) {
  const int clamped[] = {user.mode1_item1, user.mode1_item2, user.mode1_item3, user.mode1_item4,
                         user.mode1_item5, user.mode2_item1, user.mode2_item2, user.mode2_item3,
                         user.mode2_item4, user.mode2_item5, user.mode1_rank,  user.mode2_rank,
                         user.mode3_rank,  user.mode1_best,  user.mode2_best,  user.mode3_best};
  for (const int value : clamped) FUZZ_CHECK(value >= 0);
  FUZZ_CHECK(user.achievement.size() >= size_t(GloopUser::kAchievementCount));
  for (const GloopStageData& record : user.scoreRecord) {
    FUZZ_CHECK(std::memchr(record.level, 0, sizeof record.level) != nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = profileFolder();
  fuzz::writeFile(folder + "user.json", data, size);

  GloopUser first;
  first.init();
  checkInvariants(first);
  const Json::Value loaded = first.toJson();

  FUZZ_CHECK(first.writeFile());
  GloopUser second;
  second.init();
  checkInvariants(second);
  const Json::Value reloaded = second.toJson();
  if (textsAreUtf8(loaded)) FUZZ_CHECK(reloaded == loaded);

  // Whatever the writer did to odd texts, its own output is a fixed point.
  FUZZ_CHECK(second.writeFile());
  GloopUser third;
  third.init();
  FUZZ_CHECK(third.toJson() == reloaded);
  return 0;
}
