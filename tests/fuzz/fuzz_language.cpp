// The text table loader over any table file: loading never crashes or throws, and every text
// member of a table that parses is what `getText` gives for its key (keys with odd bytes or
// embedded zeros included); keys the table lacks give "".
#include <cstddef>
#include <cstdint>
#include <string>

#include <json/value.h>

#include "DesktopHost.h"
#include "GloopJson.h"
#include "GloopLanguage.h"
#include "fuzz_support.h"
#include "stage/file_utils.h"

namespace {

// The table file this process's language picks, in the scratch folder made the resource root.
const std::string& tablePath() {
  static const std::string path = [] {
    fuzz::silenceLogs();
    GloopHost::install(&DesktopHost::instance());  // the locale comes from the environment
    stage::FileUtils* files = stage::FileUtils::getInstance();
    files->setResourceRoot(fuzz::scratchDir());
    files->setSearchPaths({});
    return fuzz::scratchDir() + GloopLanguage::tableFileName(GloopLanguage::decideLanguage());
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::writeFile(tablePath(), data, size);
  stage::FileUtils::getInstance()->purgeCachedEntries();

  GloopLanguage language;
  language.getJsonFromFile();
  DesktopHost::instance().takeCalls();  // the locale queries are recorded; keep memory flat

  Json::Value table;
  std::string errors;
  GloopJson::parse(std::string(reinterpret_cast<const char*>(data), size), table, errors);
  if (!table.isObject()) return 0;
  for (const std::string& key : table.getMemberNames()) {
    const Json::Value& value = table[key];
    if (value.isString()) {
      FUZZ_CHECK(language.getText(key) == value.asString());
    } else {
      FUZZ_CHECK(language.getText(key).empty());
    }
  }
  const std::string probe("menu.time.text\0x", 16);  // a real key with bytes after a zero
  if (!table.isMember(probe)) FUZZ_CHECK(language.getText(probe).empty());
  return 0;
}
