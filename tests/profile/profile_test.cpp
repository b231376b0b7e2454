// The player profile: first start, read rules, writes, levels, achievements and damaged files.
#include "profile_fixture.h"

#include <ctime>
#include <filesystem>
#include <optional>

#include "test_support/assert_guard.h"

namespace {

using namespace profile_test;

// The test pins down the first file twice: its exact bytes, by printing the parsed tree again, and
// then the type and value of its keys. Parsing alone would let a change of layout through, and
// comparing bytes alone would not say which default moved.
TEST_F(ProfileTest, FirstStartWritesEveryKeyWithTheDefaults) {
  GloopUser user = load();
  EXPECT_TRUE(logged("NEW USER"));
  EXPECT_FALSE(logged("EXISTING USER"));

  const std::string text = readFile(path());
  const Json::Value root = parseOrFail(text);
  // The styled format followed by one extra newline, byte for byte.
  EXPECT_EQ(text, root.toStyledString() + "\n");
  // Both lists are sorted, so the order in which kProfileKeys lists its names does not matter.
  // Equality then fails on a missing key as well as on an extra one, so a new profile key has to
  // be added to that list too.
  std::vector<std::string> keys = root.getMemberNames();
  std::vector<std::string> expected(std::begin(kProfileKeys), std::end(kProfileKeys));
  std::sort(keys.begin(), keys.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys, expected);

  // Exact comparison is sound here because 0.5 has an exact binary form, in float and in double
  // alike.
  EXPECT_EQ(root["volume"].asDouble(), 0.5);
  EXPECT_EQ(root["sfx"].asDouble(), 0.5);
  EXPECT_EQ(root["achievement"].asString(), "NNNNNNNNNNNNNN");
  EXPECT_TRUE(root["submitScore"].isArray() && root["submitScore"].empty());
  EXPECT_TRUE(root["scoreRecord"].isArray() && root["scoreRecord"].empty());
  EXPECT_FALSE(root["sinceDate"].asString().empty());
  // Both come from the clock during the first write, one reading apart: a second may tick between.
  const auto seconds = [](const Json::Value& date) {
    // strptime sets only the fields its format covers, so the rest must start at zero. Both dates
    // then get the same treatment of daylight saving, and any offset cancels in the difference.
    // "%c" depends on the locale, so the dates must be parsed under the one they were written in.
    std::tm parts{};
    EXPECT_NE(strptime(date.asCString(), "%c", &parts), nullptr) << date.asString();
    return std::mktime(&parts);
  };
  // difftime subtracts its second argument from its first: a start at 12:00:00 and an update at
  // 12:00:01 give 1. A negative result would mean that the update came before the start.
  const double apart = std::difftime(seconds(root["lastUpdate"]), seconds(root["sinceDate"]));
  EXPECT_TRUE(apart >= 0 && apart <= 1)
      << root["sinceDate"].asString() << " / " << root["lastUpdate"].asString();
  EXPECT_EQ(user.sinceDate, root["sinceDate"].asString());
  for (const char* flag : {"watchedStory", "likeUser", "isRefuseGoogle", "isLoginGoogle"}) {
    // The type is asked for as well because asBool also turns a number 0 into false, which would
    // hide a flag stored as a number.
    EXPECT_TRUE(root[flag].isBool() && !root[flag].asBool()) << flag;
  }
  for (const char* counter : {"mode1_item1", "mode2_item5", "mode3_rank", "mode1_best", "coin", "pop"}) {
    EXPECT_TRUE(root[counter].isInt() && root[counter].asInt() == 0) << counter;
  }

  // The next start finds the file.
  lines_.clear();
  GloopUser again = load();
  EXPECT_TRUE(logged("EXISTING USER"));
  EXPECT_EQ(fieldsOf(again), fieldsOf(user));
}

// Negative item counts, ranks and bests are raised to 0, while coin and pop keep their sign. A
// short achievement string is filled with N at its end: "1N" has 2 letters and gains 12 to reach
// 14.
TEST_F(ProfileTest, ReadRulesClampAndPad) {
  GloopUser user = loadFrom(R"({
    "coin": -5, "pop": -3, "mode1_item2": -2, "mode2_rank": -1, "mode3_best": -9, "mode1_best": 1200,
    "achievement": "1N", "sfx": 0, "watchedStory": true, "likeUser": true,
    "submitScore": [{"level": 2, "score": 30, "sinceDate": "then"}],
    "scoreRecord": [{"level": "level_4", "score": 77, "sinceDate": "once"}]
  })");
  EXPECT_TRUE(logged("EXISTING USER"));
  EXPECT_EQ(user.coin, -5);  // the balance is not bounded
  EXPECT_EQ(user.pop, -3);
  EXPECT_EQ(user.mode1_item2, 0);
  EXPECT_EQ(user.mode2_rank, 0);
  EXPECT_EQ(user.mode3_best, 0);
  EXPECT_EQ(user.mode1_best, 1200);
  EXPECT_EQ(user.achievement, "1NNNNNNNNNNNNN");
  EXPECT_EQ(user.volume, 0.5f);  // absent
  // A stored 0 is a real setting and must not be mistaken for a missing key, which would give 0.5
  // as it does for volume above. It is also written as an integer, which a float field has to
  // accept.
  EXPECT_EQ(user.sfx, 0.0f);
  EXPECT_TRUE(user.watchedStory);
  EXPECT_TRUE(user.likeUser);
  EXPECT_TRUE(user.sinceDate.empty());  // an existing file without it keeps the empty default
  ASSERT_EQ(user.submitScore.size(), 1u);
  EXPECT_EQ(user.submitScore[0].level, 2);
  EXPECT_EQ(user.submitScore[0].score, 30);
  EXPECT_EQ(user.submitScore[0].sinceDate, "then");
  // The two lists name levels differently: submitScore holds a number, scoreRecord a text such as
  // "level_4". getLevel(4) finds the record by that text.
  EXPECT_EQ(user.getLevel(4), 77);

  // Fourteen is a minimum, not a limit: these 20 letters come through uncut.
  GloopUser longer = loadFrom(R"({"achievement": "1N1N1N1N1N1N1N1N1N1N"})");
  EXPECT_EQ(longer.achievement, "1N1N1N1N1N1N1N1N1N1N");
}

// A write saves what the profile's fields hold, not the JSON that was loaded, so a key without a
// field is lost at the first write. Of the two dates, sinceDate is carried over and lastUpdate is
// replaced.
TEST_F(ProfileTest, WriteDropsUnknownKeysAndRewritesLastUpdate) {
  GloopUser user = loadFrom(R"({"coin": 12, "lastUpdate": "long ago", "favouriteColour": "blue",
                                "sinceDate": "the first day"})");
  EXPECT_EQ(user.coin, 12);
  ASSERT_TRUE(user.writeFile());
  const Json::Value root = parseOrFail(readFile(path()));
  EXPECT_FALSE(root.isMember("favouriteColour"));
  EXPECT_NE(root["lastUpdate"].asString(), "long ago");
  EXPECT_FALSE(root["lastUpdate"].asString().empty());
  EXPECT_EQ(root["sinceDate"].asString(), "the first day");
  EXPECT_EQ(root["coin"].asInt(), 12);
  EXPECT_TRUE(logged("Writing to file {"));
}

TEST_F(ProfileTest, EveryFieldSurvivesARestart) {
  GloopUser user = load();
  user.watchedStory = user.likeUser = user.isRefuseGoogle = user.isLoginGoogle = true;
  user.volume = 0.0f;
  user.sfx = 0.5f;
  user.submitScore.push_back(GloopScore{3, 40, "a date"});
  user.setLevel(9, 1234);
  user.updateAchievement(13, 100);
  // Each counter gets its own number, from 1 for mode1_item1 to 18 for pop, so two keys swapped
  // between reading and writing would show. With equal values such a swap would pass unnoticed.
  int value = 1;
  for (int* c : {&user.mode1_item1, &user.mode1_item2, &user.mode1_item3, &user.mode1_item4,
                 &user.mode1_item5, &user.mode2_item1, &user.mode2_item2, &user.mode2_item3,
                 &user.mode2_item4, &user.mode2_item5, &user.mode1_rank, &user.mode2_rank, &user.mode3_rank,
                 &user.mode1_best, &user.mode2_best, &user.mode3_best, &user.coin, &user.pop}) {
    *c = value++;
  }
  // This replaces the 17 given by the loop. The number is above 2^24, so a detour through a float
  // would round it to 100000000 and fail the comparison.
  user.coin = 99999999;
  ASSERT_TRUE(user.writeFile());
  GloopUser restarted = load();
  EXPECT_EQ(fieldsOf(restarted), fieldsOf(user));
  EXPECT_EQ(restarted.sinceDate, user.sinceDate);
  // No temporary file is left beside the profile.
  EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(ProfileTest, LevelsKeepTheBestScore) {
  GloopUser user;
  user.setLevel(3, 100);
  user.setLevel(3, 90);
  EXPECT_EQ(user.getLevel(3), 100);
  user.setLevel(3, 101);
  EXPECT_EQ(user.getLevel(3), 101);
  // A level without a record gives -1, which keeps it apart from a level recorded with a score of
  // 0.
  EXPECT_EQ(user.getLevel(4), -1);
  user.setLevel(-7, 5);
  EXPECT_EQ(user.getLevel(-7), 5);
  // Three calls for level 3 left one record, because a better score updates the entry in place.
  // The second entry belongs to level -7, as new levels are appended.
  ASSERT_EQ(user.scoreRecord.size(), 2u);
  EXPECT_STREQ(user.scoreRecord[0].level, "level_3");
  EXPECT_STREQ(user.scoreRecord[1].level, "level_-7");
  EXPECT_FALSE(user.scoreRecord[0].sinceDate.empty());
  // Names compare whole: "level_3" is not "level_30".
  user.setLevel(30, 1);
  EXPECT_EQ(user.getLevel(3), 101);
  EXPECT_EQ(user.getLevel(30), 1);
  // The first of two equal names wins.
  GloopStageData duplicate;
  std::strcpy(duplicate.level, "level_3");
  duplicate.score = 5000;
  // The copy lands in fourth place, behind level_3, level_-7 and level_30. A lookup that took the
  // highest score among equal names would return 5000 here.
  user.scoreRecord.push_back(duplicate);
  EXPECT_EQ(user.getLevel(3), 101);
}

TEST_F(ProfileTest, AchievementsMarkOnlyCompleteOnesInRange) {
  GloopUser user;
  user.achievement = "1";
  // Any index in range pads the string, even when the percentage is too low to set a mark: 99
  // leaves position 5 at N but still brings "1" to 14 letters.
  user.updateAchievement(5, 99);
  EXPECT_EQ(user.achievement, "1NNNNNNNNNNNNN");
  user.updateAchievement(5, 100);
  EXPECT_EQ(user.achievement, "1NNNN1NNNNNNNN");
  // Positions count from 0, so 0 and 13 are the two ends of the valid range. Position 0 holds a 1
  // already, and marking it again changes nothing.
  user.updateAchievement(0, 100);
  user.updateAchievement(13, 100);
  EXPECT_EQ(user.achievement, "1NNNN1NNNNNNN1");
  // A single letter is put back so that padding by the calls below would be visible; on a full
  // string it could not be seen.
  user.achievement = "N";
  user.updateAchievement(14, 100);
  user.updateAchievement(-1, 100);
  EXPECT_EQ(user.achievement, "N");  // out of range: not even padded
}

TEST_F(ProfileTest, KeysOfTheWrongTypeKeepTheirDefaults) {
  const GloopUser defaults;
  struct Case {
    const char* key;
    const char* value;
  };
  // Some values are numbers and still do not fit: 1e300 is beyond the largest float, about 3.4e38,
  // 4294967296 is 2^32 and too large for a 32-bit int, and 2.5 has a fraction that an integer
  // field cannot hold.
  const Case cases[] = {
      {"watchedStory", "\"yes\""},
      {"likeUser", "1"},
      {"isRefuseGoogle", "[]"},
      {"isLoginGoogle", "{}"},
      {"volume", "\"loud\""},
      {"volume", "true"},
      {"volume", "1e300"},
      {"sfx", "[0.5]"},
      {"sinceDate", "42"},
      {"achievement", "{\"a\":1}"},
      {"achievement", "false"},
      {"submitScore", "{\"level\":1}"},
      {"submitScore", "\"none\""},
      {"scoreRecord", "7"},
      {"mode1_item1", "\"3\""},
      {"mode1_item5", "2.5"},
      {"mode2_item3", "[3]"},
      {"mode1_rank", "4294967296"},
      {"mode2_best", "-4294967296"},
      {"mode3_best", "true"},
      {"mode1_best", "{}"},
      {"pop", "\"many\""},
      {"coin", "9223372036854775807"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    // "mode2_item1" of 2 shows that the keys around the bad one are still read.
    GloopUser user = loadFrom(std::string("{\"") + c.key + "\": " + c.value + ", \"mode2_item1\": 2}");
    GloopUser expected = defaults;
    expected.mode2_item1 = 2;
    // Loading fills the achievement string up to 14 letters, so the expected value is spelled out
    // instead of relying on what the constructor leaves.
    expected.achievement = "NNNNNNNNNNNNNN";
    EXPECT_EQ(fieldsOf(user), fieldsOf(expected));
  }
}

// An entry that is not an object is dropped, while an object with a bad member stays and only that
// member takes its default. So submitScore keeps 2 of 4 entries, losing 1 and null, and
// scoreRecord keeps 3 of 4, losing the bare "level_1".
TEST_F(ProfileTest, RecordsWithBadEntriesKeepTheGoodOnes) {
  const std::string longName(300, 'x');
  GloopUser user = loadFrom(R"({
    "submitScore": [1, {"level": "two", "score": 5}, null, {"level": 3, "score": 6, "sinceDate": "d"}],
    "scoreRecord": [{"level": ")" +
                            longName + R"(", "score": 8},
                    {"level": 17, "score": "x", "sinceDate": "d"}, "level_1",
                    {"level": "level_2", "score": 9}]
  })");
  ASSERT_EQ(user.submitScore.size(), 2u);
  EXPECT_EQ(user.submitScore[0].level, 0);
  EXPECT_EQ(user.submitScore[0].score, 5);
  EXPECT_EQ(user.submitScore[1].level, 3);
  EXPECT_EQ(user.submitScore[1].sinceDate, "d");
  ASSERT_EQ(user.scoreRecord.size(), 3u);
  // Of the 300 letters 127 remain; the name is held as a C string, which also needs its
  // terminating zero.
  EXPECT_EQ(std::string(user.scoreRecord[0].level), longName.substr(0, 127));
  EXPECT_EQ(user.scoreRecord[0].score, 8);
  EXPECT_STREQ(user.scoreRecord[1].level, "");
  EXPECT_EQ(user.scoreRecord[1].score, 0);
  EXPECT_EQ(user.getLevel(2), 9);
}

TEST_F(ProfileTest, LongLevelNamesAreCutAtACharacterBoundary) {
  // 126 ASCII bytes and then a three-byte character: cutting at 127 bytes would split it.
  const std::string name = std::string(126, 'a') + "\xE4\xB8\xAD" + "tail";
  // The character takes bytes 127 to 129. Keeping 127 bytes would leave its first byte alone, so
  // the whole character goes and 126 bytes remain.
  GloopUser user = loadFrom("{\"scoreRecord\": [{\"level\": \"" + name + "\", \"score\": 1}]}");
  ASSERT_EQ(user.scoreRecord.size(), 1u);
  EXPECT_EQ(std::string(user.scoreRecord[0].level), std::string(126, 'a'));
  ASSERT_TRUE(user.writeFile());
  EXPECT_EQ(load().scoreRecord[0].level, std::string(126, 'a'));
}

TEST_F(ProfileTest, BrokenFilesLoadWhatParsedAndDefaultTheRest) {
  struct Case {
    const char* name;
    std::string text;
    bool parses;
    int coin;  // what the load must find
  };
  // The coin stands before the nesting, so it has been read by the time the parser gives up on the
  // brackets.
  const std::string deep =
      "{\"coin\": 4, \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  // Keys completed before the break keep their values. In the truncated text coin is read as 31,
  // but the achievement string never closes, so it falls back to 14 times N.
  const Case cases[] = {
      {"truncated", R"({"coin": 31, "mode1_best": 70, "achievement": "1N)", false, 31},
      {"empty", "", false, 0},
      {"not an object", "[1, 2, 3]", true, 0},
      {"a bare string", "\"coin\"", true, 0},
      {"nesting 100,000 deep", deep, false, 4},
      {"garbage", "\x01\x02\xff{{{", false, 0},
      {"trailing comma", R"({"coin": 9,})", false, 9},
  };
  const std::string backup = path() + ".bak";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The older backup is planted anew for each case, so the check at the end can tell a backup
    // that was replaced from one left alone.
    writeRaw(backup, "an older backup");
    // The optional lets the expectation exist only for texts that do not parse, and only while the
    // load runs.
    std::optional<test_support::ExpectedAssert> parseError;
    if (!c.parses) parseError.emplace("Json::Reader Parse error!");
    GloopUser user = loadFrom(c.text);
    parseError.reset();  // a broken file reported its parse error, a sound one none
    EXPECT_EQ(user.coin, c.coin);
    EXPECT_EQ(user.achievement, "NNNNNNNNNNNNNN");
    EXPECT_EQ(user.volume, 0.5f);
    // The broken file stays until the next write, which then holds a whole profile; its bytes
    // are kept beside it first (an empty file has none worth keeping).
    EXPECT_EQ(readFile(path()), c.text);
    ASSERT_TRUE(user.writeFile());
    EXPECT_EQ(load().coin, c.coin);
    // Parsing is not the test for a backup: "[1, 2, 3]" is sound JSON but no profile, and its
    // bytes are kept as well.
    EXPECT_EQ(readFile(backup), c.text.empty() ? "an older backup" : c.text);
  }

  // A backup that cannot be written keeps the damaged file where it is: nothing is written over it.
  std::filesystem::remove_all(backup);
  ASSERT_EQ(mkdir(backup.c_str(), 0755), 0);
  writeRaw(backup + "/inside", "x");  // a folder that is not empty: nothing can be renamed over it
  errors_.clear();
  std::optional<test_support::ExpectedAssert> parseError;
  parseError.emplace("Json::Reader Parse error!");
  GloopUser user = loadFrom(R"({"coin": 12,)");
  parseError.reset();
  // Both writes must fail, yet the message may appear only once. It is counted by its opening
  // words, so other error lines do not disturb the count.
  EXPECT_FALSE(user.writeFile());
  EXPECT_FALSE(user.writeFile());
  EXPECT_EQ(readFile(path()), R"({"coin": 12,)");
  EXPECT_EQ(std::count_if(errors_.begin(), errors_.end(),
                          [](const std::string& line) { return line.rfind("Progress is not being saved", 0) == 0; }),
            1);
}

TEST_F(ProfileTest, BytesThatAreNotUtf8LoadAndWriteBackAsValidJson) {
  // The bytes ff and fe never occur in UTF-8, c3 lacks the byte that must follow it, and 80 cannot
  // start a character. In memory they stay as they were read; the achievement counts 3 bytes and
  // gets 11 more.
  GloopUser user = loadFrom("{\"sinceDate\": \"\xff\xfe\xc3\", \"coin\": 3, \"achievement\": \"1\x80N\"}");
  EXPECT_EQ(user.coin, 3);
  EXPECT_EQ(user.sinceDate, "\xff\xfe\xc3");
  EXPECT_EQ(user.achievement.size(), 14u);
  ASSERT_TRUE(user.writeFile());
  GloopUser again = load();
  EXPECT_EQ(again.coin, 3);
}

TEST_F(ProfileTest, AFiftyMegabyteFileLoadsItsKeys) {
  std::string text = "{\"coin\": 55, \"padding\": \"";
  // This adds 52,428,800 bytes between the two known keys, so mode1_best is found only if the
  // reader gets through the whole string.
  text.append(50u << 20, 'p');
  text += "\", \"mode1_best\": 800}";
  GloopUser user = loadFrom(text);
  EXPECT_EQ(user.coin, 55);
  EXPECT_EQ(user.mode1_best, 800);
  // Writing it back drops the unknown key and gives a small file again.
  ASSERT_TRUE(user.writeFile());
  EXPECT_LT(readFile(path()).size(), 4096u);
}

TEST_F(ProfileTest, ADirectoryAtTheProfilePathIsMovedAsideAndProgressIsSaved) {
  ASSERT_EQ(mkdir(path().c_str(), 0755), 0);  // a directory where the file should be
  writeRaw(path() + "/inside", "kept");
  // The load must clear the path, since a file cannot be renamed over a directory. It moves the
  // folder whole, which is why "inside" is found under the backup's name at the end.
  GloopUser user = load();
  EXPECT_EQ(user.coin, 0);
  EXPECT_EQ(user.achievement.size(), 14u);
  user.coin = 5;
  EXPECT_TRUE(user.writeFile());
  EXPECT_EQ(load().coin, 5);
  EXPECT_EQ(readFile(path() + ".bak/inside"), "kept");
}

// The shared profile lives as long as the process, so this holds only if nothing has called
// sharedUser earlier in the same run; otherwise the 41 written here would never be read.
TEST_F(ProfileTest, SharedUserIsOneProfileLoadedOnce) {
  writeRaw(path(), R"({"coin": 41})");
  GloopUser* first = GloopUser::sharedUser();
  writeRaw(path(), R"({"coin": 42})");
  EXPECT_EQ(GloopUser::sharedUser(), first);
  EXPECT_EQ(first->coin, 41);  // the file is read only by the first call
}

}  // namespace
