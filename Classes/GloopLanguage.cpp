/*
 * Decides which of three languages the device uses, loads that language's JSON table and answers
 * text lookups from it. The decision takes its two sources as callables; the device version merely
 * passes in the host's locale and the engine's language. Creation of the shared instance runs init
 * and getJsonFromFile, so a caller of sharedLanguage finds loading already attempted. Lookups only
 * read the table, and the image-name helpers depend on nothing but their arguments.
 */
#include "GloopLanguage.h"

#include "GloopHost.h"
#include "GloopJson.h"
#include "stage/file_utils.h"
#include "stage/language.h"
#include "stage/log.h"

namespace {

// Locales of traditional Chinese: Taiwan and Hong Kong. Only the first four characters count,
// so "zh_TW.UTF-8" and "zh_Hant" match as well.
bool localeIsTraditional(const std::string& locale, const char* model) {
  // Both sides are cut to four characters, so "zh_TW" is compared as "zh_T". A shorter locale such
  // as "zh" or "" is unequal and does not throw, since position 0 is valid in any string.
  return locale.compare(0, 4, model, 4) == 0;
}

constexpr size_t kImageNameLimit = 127;  // the composed name fits a 128-byte buffer

}  // namespace

GloopLanguage* GloopLanguage::sharedLanguage() {
  static GloopLanguage* instance = nullptr;
  if (!instance) {
    instance = new GloopLanguage();
    instance->init();
  }
  return instance;
}

void GloopLanguage::init() {
  stage::log("Initializing GloopLanguage");
  getJsonFromFile();
}

GloopLanguage::Lang GloopLanguage::decideLanguage(const std::function<std::string()>& hostLocale,
                                                  const std::function<bool()>& engineSaysChinese) {
  // The locale must be tested first: the engine only tells Chinese from other languages, so asking
  // it earlier could give a "zh_TW" device the simplified table.
  if (localeIsTraditional(hostLocale(), "zh_TW") || localeIsTraditional(hostLocale(), "zh_HK")) {
    return Lang::TraditionalChinese;
  }
  if (engineSaysChinese()) return Lang::SimplifiedChinese;
  return Lang::English;
}

GloopLanguage::Lang GloopLanguage::decideLanguage() {
  return decideLanguage([] { return getLanguage(); },
                        [] { return stage::currentLanguage() == stage::LanguageType::Chinese; });
}

const char* GloopLanguage::tableFileName(Lang lang) {
  switch (lang) {
    case Lang::TraditionalChinese:
      return "lang_zh-Hant.json";
    case Lang::SimplifiedChinese:
      return "lang_zh.json";
    case Lang::English:
      break;
  }
  return "lang_en.json";
}

const char* GloopLanguage::imageSuffix(Lang lang) {
  switch (lang) {
    case Lang::TraditionalChinese:
      return "_zh-Hant";
    case Lang::SimplifiedChinese:
      return "_zh";
    case Lang::English:
      break;
  }
  return "";
}

std::string GloopLanguage::composeImageName(const std::string& name, Lang lang) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return name;
  std::string composed = name.substr(0, dot) + imageSuffix(lang) + name.substr(dot);
  // "menu/menu_title.png" has 19 characters and "_zh-Hant" adds 8, giving 27, far below the limit.
  if (composed.size() > kImageNameLimit) return {};
  return composed;
}

void GloopLanguage::getJsonFromFile() {
  stage::log("android lang %s", getLanguage().c_str());
  const char* file = tableFileName(decideLanguage());
  const std::vector<uint8_t> bytes = stage::FileUtils::getInstance()->getDataFromFile(getFullPath(file));
  if (bytes.empty()) STAGE_ASSERT(false, "file is open fail!");

  std::string errors;
  if (!GloopJson::parse(std::string(bytes.begin(), bytes.end()), table_, errors)) {
    STAGE_ASSERT(false, "Json::Reader Parse error!");
    stage::logText(stage::LogLevel::Debug, "", file + (": " + errors));
  }
}

std::string GloopLanguage::getText(const std::string& key) const {
  if (!table_.isObject()) return {};
  // Unlike operator[], find adds no entry for an absent key. It accepts only an object or null,
  // hence the isObject test before it.
  const Json::Value* text = table_.find(key.data(), key.data() + key.size());
  return text && text->isString() ? text->asString() : std::string();
}

std::string GloopLanguage::textsUnder(const std::string& prefix) const {
  std::string texts;
  if (!table_.isObject()) return texts;
  for (auto it = table_.begin(); it != table_.end(); ++it) {
    // JsonCpp iterates an object in key order, so the texts are joined sorted by key, not as the
    // file lists them. An empty prefix matches every key.
    if (it.name().compare(0, prefix.size(), prefix) == 0 && it->isString()) texts += it->asString();
  }
  return texts;
}

std::string GloopLanguage::getFullPath(const char* name) const {
  return stage::FileUtils::getInstance()->fullPathForFilename(name);
}
