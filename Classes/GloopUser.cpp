#include "GloopUser.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>

#include <json/value.h>

#include "GloopCommon.h"
#include "GloopFileSystem.h"
#include "GloopJson.h"
#include "stage/file_utils.h"
#include "stage/log.h"

namespace {

constexpr const char* kDateFormat = "%c";

// The member `key` of `object`, or nullptr when it is absent, null or `object` is no object.
const Json::Value* member(const Json::Value& object, const char* key) {
  if (!object.isObject()) return nullptr;
  const Json::Value* value = object.find(key, key + std::strlen(key));
  return value && !value->isNull() ? value : nullptr;
}

// Each reader takes a key only when it holds the type the file format gives; anything else is
// treated as absent, so a hand-edited or damaged file can never abort the conversion.
void readBool(const Json::Value& object, const char* key, bool& field) {
  const Json::Value* value = member(object, key);
  if (value && value->isBool()) field = value->asBool();
}

void readFloat(const Json::Value& object, const char* key, float& field) {
  const Json::Value* value = member(object, key);
  if (!value || !value->isNumeric()) return;
  const double number = value->asDouble();
  if (number >= -FLT_MAX && number <= FLT_MAX) field = static_cast<float>(number);
}

void readInt(const Json::Value& object, const char* key, int& field) {
  const Json::Value* value = member(object, key);
  if (value && value->isInt()) field = value->asInt();
}

void readString(const Json::Value& object, const char* key, std::string& field) {
  const Json::Value* value = member(object, key);
  if (value && value->isString()) field = value->asString();
}

// Copies `name` into the zero-filled level array, cut to 127 bytes without splitting a UTF-8
// sequence, so a long name read from the file is never written back as broken text.
void copyLevelName(const std::string& name, char (&level)[GloopStageData::kLevelSize]) {
  size_t length = std::min(name.size(), static_cast<size_t>(GloopStageData::kLevelSize - 1));
  if (length < name.size()) {
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  std::memset(level, 0, sizeof level);
  std::memcpy(level, name.data(), length);
}

std::string levelName(int level) {
  char name[GloopStageData::kLevelSize];
  std::snprintf(name, sizeof name, "level_%d", level);
  return name;
}

void padAchievement(std::string& achievement) {
  if (achievement.size() < static_cast<size_t>(GloopUser::kAchievementCount)) {
    achievement.append(GloopUser::kAchievementCount - achievement.size(), 'N');
  }
}

bool readWholeFile(FILE* file, std::string& text) {
  char buffer[64 * 1024];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return !std::ferror(file);
}

}  // namespace

GloopUser::GloopUser(GloopFileSystem& fileSystem) : fileSystem_(&fileSystem) {}

GloopUser* GloopUser::sharedUser() {
  static GloopUser* instance = nullptr;
  if (!instance) {
    instance = new GloopUser();
    instance->init();
  }
  return instance;
}

std::string GloopUser::filePath() {
  return stage::FileUtils::getInstance()->getWritablePath() + "user.json";
}

void GloopUser::init() {
  const std::string path = filePath();
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) {
    if (errno != ENOENT) stage::log("Cannot open %s: %s", path.c_str(), std::strerror(errno));
    stage::log("NEW USER");
    sinceDate = GloopCommon::now(kDateFormat);
    achievement = std::string(kAchievementCount, 'N');
    writeFile();
    return;
  }

  stage::log("EXISTING USER");
  std::string text;
  if (!readWholeFile(file, text)) stage::log("Reading %s failed: %s", path.c_str(), std::strerror(errno));
  Json::Value root;
  std::string errors;
  if (!GloopJson::parse(text, root, errors)) {
    STAGE_ASSERT(false, "Json::Reader Parse error!");
    stage::logText(stage::LogLevel::Debug, "", errors);
  }
  stage::log("%s", root.toStyledString().c_str());

  readBool(root, "watchedStory", watchedStory);
  readBool(root, "likeUser", likeUser);
  readBool(root, "isRefuseGoogle", isRefuseGoogle);
  readBool(root, "isLoginGoogle", isLoginGoogle);
  readFloat(root, "volume", volume);
  readFloat(root, "sfx", sfx);
  readString(root, "sinceDate", sinceDate);
  readString(root, "achievement", achievement);

  if (const Json::Value* list = member(root, "submitScore"); list && list->isArray()) {
    submitScore.clear();
    for (const Json::Value& element : *list) {
      if (!element.isObject()) continue;
      GloopScore record;
      readInt(element, "level", record.level);
      readInt(element, "score", record.score);
      readString(element, "sinceDate", record.sinceDate);
      submitScore.push_back(std::move(record));
    }
  }
  if (const Json::Value* list = member(root, "scoreRecord"); list && list->isArray()) {
    scoreRecord.clear();
    for (const Json::Value& element : *list) {
      if (!element.isObject()) continue;
      GloopStageData record;
      std::string name;
      readString(element, "level", name);
      copyLevelName(name, record.level);
      readInt(element, "score", record.score);
      readString(element, "sinceDate", record.sinceDate);
      scoreRecord.push_back(std::move(record));
    }
  }

  struct Counter {
    const char* key;
    int& field;
  };
  const Counter clamped[] = {
      {"mode1_item1", mode1_item1}, {"mode1_item2", mode1_item2}, {"mode1_item3", mode1_item3},
      {"mode1_item4", mode1_item4}, {"mode1_item5", mode1_item5}, {"mode2_item1", mode2_item1},
      {"mode2_item2", mode2_item2}, {"mode2_item3", mode2_item3}, {"mode2_item4", mode2_item4},
      {"mode2_item5", mode2_item5}, {"mode1_rank", mode1_rank},   {"mode2_rank", mode2_rank},
      {"mode3_rank", mode3_rank},   {"mode1_best", mode1_best},   {"mode2_best", mode2_best},
      {"mode3_best", mode3_best},
  };
  for (const Counter& counter : clamped) {
    readInt(root, counter.key, counter.field);
    if (counter.field < 0) counter.field = 0;
  }
  padAchievement(achievement);
  readInt(root, "coin", coin);
  readInt(root, "pop", pop);
  std::fclose(file);
}

Json::Value GloopUser::toJson() const {
  Json::Value root(Json::objectValue);
  root["watchedStory"] = watchedStory;
  root["likeUser"] = likeUser;
  root["isRefuseGoogle"] = isRefuseGoogle;
  root["isLoginGoogle"] = isLoginGoogle;
  root["volume"] = static_cast<double>(volume);
  root["sfx"] = static_cast<double>(sfx);
  root["sinceDate"] = sinceDate;
  root["achievement"] = achievement;

  Json::Value scores(Json::arrayValue);
  for (const GloopScore& record : submitScore) {
    Json::Value entry(Json::objectValue);
    entry["level"] = record.level;
    entry["score"] = record.score;
    entry["sinceDate"] = record.sinceDate;
    scores.append(entry);
  }
  root["submitScore"] = scores;

  Json::Value levels(Json::arrayValue);
  for (const GloopStageData& record : scoreRecord) {
    Json::Value entry(Json::objectValue);
    entry["level"] = std::string(record.level, strnlen(record.level, sizeof record.level));
    entry["score"] = record.score;
    entry["sinceDate"] = record.sinceDate;
    levels.append(entry);
  }
  root["scoreRecord"] = levels;

  const struct {
    const char* key;
    int value;
  } counters[] = {
      {"mode1_item1", mode1_item1}, {"mode1_item2", mode1_item2}, {"mode1_item3", mode1_item3},
      {"mode1_item4", mode1_item4}, {"mode1_item5", mode1_item5}, {"mode2_item1", mode2_item1},
      {"mode2_item2", mode2_item2}, {"mode2_item3", mode2_item3}, {"mode2_item4", mode2_item4},
      {"mode2_item5", mode2_item5}, {"mode1_rank", mode1_rank},   {"mode2_rank", mode2_rank},
      {"mode3_rank", mode3_rank},   {"mode1_best", mode1_best},   {"mode2_best", mode2_best},
      {"mode3_best", mode3_best},   {"coin", coin},               {"pop", pop},
  };
  for (const auto& counter : counters) root[counter.key] = counter.value;
  return root;
}

bool GloopUser::writeFile() {
  Json::Value root = toJson();
  root["lastUpdate"] = GloopCommon::now(kDateFormat);
  const std::string text = root.toStyledString();
  stage::log("Writing to file %s", text.c_str());
  GloopFileSystem& fileSystem = fileSystem_ ? *fileSystem_ : GloopFileSystem::system();
  return fileSystem.replaceFile(filePath(), text + "\n");
}

int GloopUser::getLevel(int level) const {
  const std::string name = levelName(level);
  for (const GloopStageData& record : scoreRecord) {
    if (name == record.level) return record.score;
  }
  return -1;
}

void GloopUser::setLevel(int level, int score) {
  const std::string name = levelName(level);
  for (GloopStageData& record : scoreRecord) {
    if (name == record.level) {
      if (score > record.score) record.score = score;
      return;
    }
  }
  GloopStageData record;
  copyLevelName(name, record.level);
  record.score = score;
  record.sinceDate = GloopCommon::now(kDateFormat);
  scoreRecord.push_back(std::move(record));
}

void GloopUser::updateAchievement(int number, int percent) {
  if (number < 0 || number >= kAchievementCount) return;
  padAchievement(achievement);
  if (percent == 100) achievement[static_cast<size_t>(number)] = '1';
}
