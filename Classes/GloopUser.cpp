#include "GloopUser.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <json/value.h>

#include "GloopCommon.h"
#include "GloopJson.h"
#include "stage/file_system.h"
#include "stage/file_utils.h"
#include "stage/log.h"

namespace {

constexpr const char* kDateFormat = "%c";

// Every integer key of the file with its field, in the file's order: the ten item counters
// (mode 1 items 1 to 5, then mode 2), the three ranks and the three bests, which a read clamps at
// 0, then the unbounded coin and pop. Reading, writing and the accessors below all go through it.
struct IntegerKey {
  const char* key;
  int GloopUser::*field;
  bool clampedAtZero;
};
constexpr IntegerKey kIntegerKeys[] = {
    {"mode1_item1", &GloopUser::mode1_item1, true},
    {"mode1_item2", &GloopUser::mode1_item2, true},
    {"mode1_item3", &GloopUser::mode1_item3, true},
    {"mode1_item4", &GloopUser::mode1_item4, true},
    {"mode1_item5", &GloopUser::mode1_item5, true},
    {"mode2_item1", &GloopUser::mode2_item1, true},
    {"mode2_item2", &GloopUser::mode2_item2, true},
    {"mode2_item3", &GloopUser::mode2_item3, true},
    {"mode2_item4", &GloopUser::mode2_item4, true},
    {"mode2_item5", &GloopUser::mode2_item5, true},
    {"mode1_rank", &GloopUser::mode1_rank, true},
    {"mode2_rank", &GloopUser::mode2_rank, true},
    {"mode3_rank", &GloopUser::mode3_rank, true},
    {"mode1_best", &GloopUser::mode1_best, true},
    {"mode2_best", &GloopUser::mode2_best, true},
    {"mode3_best", &GloopUser::mode3_best, true},
    {"coin", &GloopUser::coin, false},
    {"pop", &GloopUser::pop, false},
};
constexpr size_t kFirstItem = 0;
constexpr size_t kFirstRank = 10;
constexpr size_t kFirstBest = 13;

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

}  // namespace

GloopUser::GloopUser(stage::FileSystem& fileSystem) : fileSystem_(&fileSystem) {}

GloopUser* GloopUser::sharedUser() {
  static GloopUser* instance = nullptr;
  if (!instance) {
    instance = new GloopUser();
    instance->init();
  }
  return instance;
}

std::string GloopUser::filePath() { return stage::FileUtils::getInstance()->getWritablePath() + "user.json"; }

std::string GloopUser::backupPath() { return filePath() + ".bak"; }

void GloopUser::moveAside(const std::string& path, const std::string& cause) {
  const std::string backup = backupPath();
  // rename(2) moves the entry itself (a link stays a link, its target untouched) and replaces an
  // older backup, except across kinds: a directory over a file or a file over a directory. The
  // older backup then gives way (a directory only when it is empty: nothing of it is lost).
  int moved = fileSystem().rename(path.c_str(), backup.c_str());
  int error = moved == 0 ? 0 : errno;
  if (moved != 0 && (error == EISDIR || error == ENOTDIR || error == ENOTEMPTY || error == EEXIST)) {
    struct stat old {};
    if (::lstat(backup.c_str(), &old) == 0 &&
        (S_ISDIR(old.st_mode) ? ::rmdir(backup.c_str()) : fileSystem().unlink(backup.c_str())) == 0) {
      moved = fileSystem().rename(path.c_str(), backup.c_str());
      error = moved == 0 ? 0 : errno;
    }
  }
  if (moved == 0) {
    stage::logTagged(stage::LogLevel::Error, "", "Cannot read %s (%s): moved it to %s, starting a new profile",
                     path.c_str(), cause.c_str(), backup.c_str());
    return;
  }
  unsavedCause_ = "cannot read " + path + " (" + cause + ") nor move it to " + backup + " (" +
                  std::strerror(error) + ")";
  stage::logTagged(stage::LogLevel::Error, "", "Progress is not being saved: %s", unsavedCause_.c_str());
}

void GloopUser::init() {
  const std::string path = filePath();
  // Temporaries of writes that a kill interrupted are of no use to anyone.
  fileSystem().removeStaleTemporaries(path);
  // Anything but a regular file of a sane size (a link to a device, a FIFO, a directory, a
  // gigabyte of junk) is no profile: reading it could block or fill the memory. Only a missing
  // file is a first start; whatever else is there may be the player's progress, so it is moved
  // aside, never written through or over.
  const stage::FileContents contents = stage::FileUtils::readFile(path);
  if (!contents.ok) {
    struct stat entry {};
    if (contents.error != ENOENT) {
      moveAside(path, contents.cause);
    } else if (::lstat(path.c_str(), &entry) == 0) {
      moveAside(path, "a link to a missing file");
    }
    stage::log("NEW USER");
    sinceDate = GloopCommon::now(kDateFormat);
    achievement = std::string(kAchievementCount, 'N');
    writeFile();
    return;
  }

  stage::log("EXISTING USER");
  const std::string text(contents.bytes.begin(), contents.bytes.end());
  Json::Value root;
  std::string errors;
  const bool parsed = GloopJson::parse(text, root, errors);
  if (!parsed) {
    STAGE_ASSERT(false, "Json::Reader Parse error!");
    stage::logText(stage::LogLevel::Debug, "", errors);
  }
  // What did not load whole is kept: the first write would otherwise replace the only copy. An
  // empty file holds nothing worth a backup (and must not replace a better one).
  if ((!parsed || !root.isObject()) && text.find_first_not_of(" \t\r\n") != std::string::npos) {
    damagedBytes_ = text;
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

  for (const IntegerKey& entry : kIntegerKeys) {
    int& field = this->*entry.field;
    readInt(root, entry.key, field);
    if (entry.clampedAtZero && field < 0) field = 0;
  }
  padAchievement(achievement);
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

  for (const IntegerKey& entry : kIntegerKeys) root[entry.key] = this->*entry.field;
  return root;
}

bool GloopUser::keepDamagedBytes() {
  if (damagedBytes_.empty()) return true;
  const std::string backup = backupPath();
  std::string error;
  if (!fileSystem().replaceFile(backup, damagedBytes_, &error)) {
    if (!damagedBytesReported_) {
      stage::logTagged(stage::LogLevel::Error, "",
                       "Progress is not being saved: the damaged %s cannot be kept as %s first",
                       filePath().c_str(), backup.c_str());
      damagedBytesReported_ = true;
    }
    return false;
  }
  stage::logTagged(stage::LogLevel::Warning, "", "Kept the damaged %s as %s", filePath().c_str(), backup.c_str());
  damagedBytes_ = std::string();
  return true;
}

bool GloopUser::writeFile() {
  if (!isSaving() || !keepDamagedBytes()) return false;
  Json::Value root = toJson();
  root["lastUpdate"] = GloopCommon::now(kDateFormat);
  const std::string text = root.toStyledString();
  stage::log("Writing to file %s", text.c_str());
  return fileSystem().replaceFile(filePath(), text + "\n");
}

int& GloopUser::itemCount(int mode, int item) {
  const size_t index =
      kFirstItem + (mode == 0 ? 0 : kItemCount) + static_cast<size_t>(std::clamp(item, 1, kItemCount) - 1);
  return this->*kIntegerKeys[index].field;
}

int* GloopUser::bestOf(int mode) {
  if (mode != 0 && mode != 1) return nullptr;
  return &(this->*kIntegerKeys[kFirstBest + static_cast<size_t>(mode)].field);
}

int& GloopUser::rankOf(int type) {
  return this->*kIntegerKeys[kFirstRank + static_cast<size_t>(std::clamp(type, 1, 3) - 1)].field;
}

stage::FileSystem& GloopUser::fileSystem() const {
  return fileSystem_ ? *fileSystem_ : stage::FileSystem::system();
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
