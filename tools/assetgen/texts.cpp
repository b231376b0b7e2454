/*
 * Holds the game's wording in three languages and writes one language at a time as a JSON table.
 * translations() is the single source: tableJson walks it, picks the field that the requested file
 * name stands for, and serialises the result. Since the three tables come from the same map, they
 * have the same set of keys, and a new entry reaches them all at once.
 */
#include "texts.h"

#include <json/json.h>

#include <memory>
#include <sstream>
#include <stdexcept>

namespace assetgen {

// The map is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::map<std::string, Translation>& translations() {
  // Each entry fills Translation by position: English, simplified, then traditional Chinese.
  // Swapped strings still compile and would land in the wrong table. A repeated key compiles too,
  // but leaves just one entry in the map. Source order is free, as the map sorts by key.
  static const std::map<std::string, Translation> t = {
      {"menu.time.text", {"Time Attack", "限时模式", "限時模式"}},
      {"menu.survival.text", {"Survival", "生存模式", "生存模式"}},
      {"menu.moregame.text", {"More Games", "更多游戏", "更多遊戲"}},
      {"menu.like.text", {"Like Us", "给个好评", "給個好評"}},

      {"item.item1t.text", {"Extra Time", "加时", "加時"}},
      {"item.item1t.desc", {"Start with 99 seconds", "开局时间增至99秒", "開局時間增至99秒"}},
      {"item.item1s.text", {"Extra Heart", "额外红心", "額外紅心"}},
      {"item.item1s.desc", {"Start with a 4th heart", "开局多一颗红心", "開局多一顆紅心"}},
      {"item.item2.text", {"Extra Ball", "多一个球", "多一個球"}},
      {"item.item2.desc", {"Play with three balls", "场上同时有三个球", "場上同時有三個球"}},
      {"item.item3.text", {"Golden Start", "黄金开局", "黃金開局"}},
      {"item.item3.desc", {"Your first ball is gold", "第一个球是金球", "第一個球是金球"}},
      {"item.item4.text", {"Lucky Balls", "幸运球", "幸運球"}},
      {"item.item4.desc", {"Twice the special balls", "特殊球出现率翻倍", "特殊球出現率翻倍"}},
      {"item.item5.text", {"Speed Up", "加速", "加速"}},
      {"item.item5.desc", {"Balls fly 20% faster", "球速提升20%", "球速提升20%"}},
      {"item.cost.text", {"Cost", "价格", "價格"}},
      {"item.remaining.text", {"Your coins", "我的金币", "我的金幣"}},

      {"common.cannotuse3.text",
       {"Only 3 items can be used at once", "最多同时使用3个道具", "最多同時使用3個道具"}},
      {"common.notenough.text", {"Not enough coins!", "金币不足！", "金幣不足！"}},
      {"common.useall.text",
       {"In use already, so no refund", "道具已在使用中，无法退还", "道具已在使用中，無法退還"}},
      {"common.ready.text", {"Ready... Go!", "准备……开始！", "準備……開始！"}},
      {"game.timeout", {"Time's Up!", "时间到！", "時間到！"}},
      {"game.over", {"Game Over", "游戏结束", "遊戲結束"}},
      {"common.confirm.text", {"Leave this game?", "确定离开本局吗？", "確定離開本局嗎？"}},
      {"common.quit.text", {"Quit Gloop Hoops?", "确定退出游戏吗？", "確定退出遊戲嗎？"}},

      {"summary.text.1", {"Score", "得分", "得分"}},
      {"summary.text.2", {"Best", "最高分", "最高分"}},
      {"summary.text.3", {"Baskets", "进球数", "進球數"}},
      {"summary.text.4", {"Time", "用时", "用時"}},

      {"tutorial.text.1.1",
       {"Touch a resting ball to pick it up.", "按住地上的球把它拿起", "按住地上的球把它拿起"}},
      {"tutorial.text.1.2", {"Slide left or right to aim.", "左右滑动来瞄准", "左右滑動來瞄準"}},
      {"tutorial.text.2.1",
       {"Let go and the ball flies straight up.", "松手，球就会笔直飞出", "鬆手，球就會筆直飛出"}},
      {"tutorial.text.2.2", {"Let go under the basket!", "在篮筐正下方松手！", "在籃框正下方鬆手！"}},
      {"tutorial.text.3.1",
       {"Drop it through the basket to score.", "球落进篮筐即可得分", "球落進籃框即可得分"}},
      {"tutorial.text.3.2", {"Every basket earns a coin.", "每进一球得一枚金币", "每進一球得一枚金幣"}},
      {"tutorial.text.4.1",
       {"Three in a row starts a combo!", "连续进三球开启连击！", "連續進三球開啟連擊！"}},
      {"tutorial.text.4.2", {"Combos score up to 9 points.", "连击每球最多得9分", "連擊每球最多得9分"}},
      {"tutorial.text.5.1",
       {"Glowing balls start an 8-second bonus:", "投进发光的球可开启8秒奖励：",
        "投進發光的球可開啟8秒獎勵："}},
      {"tutorial.text.5.2",
       {"x2, freeze, speed, x10, +1 ball", "双倍、冰冻、加速、十倍、加球", "雙倍、冰凍、加速、十倍、加球"}},
      {"tutorial.text.6.1",
       {"Time Attack: score all you can in 90 s.", "限时模式：90秒内尽情得分", "限時模式：90秒內盡情得分"}},
      {"tutorial.text.6.2",
       {"Survival: a miss costs a heart.", "生存模式：失误一次扣一颗心", "生存模式：失誤一次扣一顆心"}},
      {"tutorial.text.7.1",
       {"Spend coins on items before a game.", "开局前可用金币购买道具", "開局前可用金幣購買道具"}},
      {"tutorial.text.7.2", {"Each item lasts three games.", "每个道具可用三局", "每個道具可用三局"}},
  };
  return t;
}

// The name must match exactly and is compared as plain text; no file is opened or written here.
// For "lang_zh.json" the key game.over gets 游戏结束, for "lang_en.json" it gets Game Over.
std::string tableJson(const std::string& tableFile) {
  Json::Value doc(Json::objectValue);
  for (const auto& [key, text] : translations()) {
    // The choice is made afresh for each key, so an unknown name throws on the first one, before
    // any JSON is produced.
    if (tableFile == "lang_en.json")
      doc[key] = text.en;
    else if (tableFile == "lang_zh.json")
      doc[key] = text.zh;
    else if (tableFile == "lang_zh-Hant.json")
      doc[key] = text.zhHant;
    else
      throw std::invalid_argument("unknown text table " + tableFile);
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  builder["emitUTF8"] = true;
  std::ostringstream out;
  // newStreamWriter hands ownership to the caller, so the unique_ptr frees the writer even if
  // write throws.
  std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
  writer->write(doc, &out);
  // The writer does not end the document with a line break, so it is added here to make the result
  // a complete text file.
  out << "\n";
  return out.str();
}

}  // namespace assetgen
