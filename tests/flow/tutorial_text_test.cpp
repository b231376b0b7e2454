// A tutorial page whose text keys the language table lacks shows empty lines, and its buttons
// still work.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GloopLanguage.h"
#include "GloopTutorial.h"
#include "flow/flow_support.h"
#include "game_support/game_test.h"
#include "stage/file_utils.h"

namespace {

class TutorialTextTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // A table of the device's language that knows one line of page 1 only, found first.
    const char* tableName = GloopLanguage::tableFileName(GloopLanguage::decideLanguage());
    tableDir = writablePath() + "table/";
    std::filesystem::create_directories(tableDir);
    std::ofstream(tableDir + tableName) << R"({"tutorial.text.1.1":"Touch a ball"})";
    stage::FileUtils* files = stage::FileUtils::getInstance();
    savedPaths = files->getSearchPaths();
    std::vector<std::string> paths = savedPaths;
    paths.insert(paths.begin(), tableDir);
    files->setSearchPaths(paths);
    GloopLanguage::sharedLanguage()->getJsonFromFile();
  }

  void TearDown() override {
    // The table is the process's one; the next test must find the real one again.
    stage::FileUtils::getInstance()->setSearchPaths(savedPaths);
    GloopLanguage::sharedLanguage()->getJsonFromFile();
    GameTest::TearDown();
  }

  std::string tableDir;
  std::vector<std::string> savedPaths;
};

TEST_F(TutorialTextTest, MissingKeysShowEmptyLinesAndTheButtonsStillWork) {
  flow::show(GloopTutorial::scene());
  auto* tutorial = runningLayerAs<GloopTutorial>();
  ASSERT_NE(tutorial, nullptr);
  ASSERT_NE(flow::labelAt(tutorial, {256, 100}), nullptr);
  EXPECT_EQ(flow::labelAt(tutorial, {256, 100})->getString(), "Touch a ball");
  EXPECT_EQ(flow::labelAt(tutorial, {256, 70})->getString(), "");

  tap(454, 50);
  EXPECT_EQ(tutorial->getCurrentPage(), 2);
  EXPECT_EQ(flow::labelAt(tutorial, {256, 100})->getString(), "");
  EXPECT_EQ(flow::labelAt(tutorial, {256, 70})->getString(), "");
}

}  // namespace
