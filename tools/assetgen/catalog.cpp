#include "catalog.h"

#include <cstdio>
#include <stdexcept>

namespace assetgen {
namespace {

std::string fmt(const char* pattern, int a) {
  char buf[128];
  std::snprintf(buf, sizeof buf, pattern, a);
  return buf;
}

std::string fmt(const char* pattern, int a, int b) {
  char buf[128];
  std::snprintf(buf, sizeof buf, pattern, a, b);
  return buf;
}

// Sizes are design points and come from the layouts that place each picture: a ball is 34
// across because its radius is half its width and the basket's window is 14 either side; the
// digits are spaced 18 (score) and 14 (coins) apart; the icon rows stand 50 and 90 apart.
std::vector<ImageEntry> buildImages() {
  std::vector<ImageEntry> v;
  auto file = [&](std::string name, int w, int h) { v.push_back({std::move(name), w, h, Atlas::None}); };
  auto frame = [&](Atlas a, std::string name, int w, int h) { v.push_back({std::move(name), w, h, a}); };
  auto button = [&](const char* prefix, int w, int h) {  // normal and pressed
    file(std::string(prefix) + "1.png", w, h);
    file(std::string(prefix) + "2.png", w, h);
  };

  // Game atlas. Every ball frame has the same size: the ball's radius is read off its frame,
  // and a ball that changes type must keep its radius.
  for (int i = 1; i <= 7; ++i) frame(Atlas::Game, fmt("ball_%d.png", i), 34, 34);
  for (const char* special : {"multi", "ice", "fasten", "golden", "addition"})
    for (int e = 1; e <= 2; ++e)
      frame(Atlas::Game, fmt((std::string("ball_") + special + "_e%d.png").c_str(), e), 34, 34);
  for (int i = 1; i <= 6; ++i) frame(Atlas::Game, fmt("basketnet_%d.png", i), 72, 108);
  for (int c = 3; c <= 9; ++c)
    for (int e = 1; e <= 3; ++e) frame(Atlas::Game, fmt("combo_%d_e%d.png", c, e), 104, 60);
  for (int e = 1; e <= 3; ++e) frame(Atlas::Game, fmt("cross2_e%d.png", e), 64, 40);
  for (int e = 1; e <= 3; ++e) frame(Atlas::Game, fmt("cross10_e%d.png", e), 80, 40);
  frame(Atlas::Game, "full_heart.png", 18, 18);
  frame(Atlas::Game, "no_heart.png", 18, 18);

  // Item atlas: 40 x 40, the item screen's touch squares.
  for (const char* item : {"t1", "s1", "2", "3", "4", "5"})
    for (const char* state : {"on", "off"})
      frame(Atlas::Item, std::string("item_") + item + "_" + state + ".png", 40, 40);

  // Number atlas.
  for (int d = 0; d <= 9; ++d) frame(Atlas::Number, fmt("golden_%d.png", d), 16, 22);
  for (int d = 0; d <= 9; ++d) frame(Atlas::Number, fmt("coin_%d.png", d), 12, 16);
  frame(Atlas::Number, "time_colon.png", 8, 22);

  // Play screen.
  file("game/game_background.png", 512, 320);
  file("game/basket_board.png", 100, 112);
  file("game/game_coin.png", 18, 18);
  button("game/game_pause", 32, 32);
  file("game/game_shadow.png", 34, 12);
  for (const char* banner : {"multiplier", "ice", "golden", "fasten"})
    file(std::string("game/game_") + banner + ".png", 512, 320);
  file("game/game_available.png", 20, 20);
  file("game/classic_item_box.png", 25, 25);
  for (int i = 1; i <= 3; ++i) file(fmt("game/light_%d.png", i), 96, 96);
  file("game/game_flash.png", 40, 40);

  // Shared buttons and the popup board.
  file("common/common_board.png", 300, 90);
  for (const char* icon : {"option", "facebook", "weibo", "tutorial"})
    button((std::string("common/common_") + icon).c_str(), 48, 48);

  // Main menu. The balls' sizes put each ball's lowest point on its shadow's centre at the
  // scale the menu gives it.
  file("menu/menu_background.png", 512, 320);
  file("menu/menu_title.png", 300, 76);
  file("menu/menu_title_zh.png", 300, 76);
  file("menu/menu_title_zh-Hant.png", 300, 76);
  const int menuBall[7] = {74, 72, 72, 64, 84, 78, 62};
  for (int i = 1; i <= 7; ++i) file(fmt("menu/menu_ball%d.png", i), menuBall[i - 1], menuBall[i - 1]);
  file("menu/menu_shadow.png", 64, 16);
  for (int b = 1; b <= 3; ++b)
    for (int s = 1; s <= 2; ++s) file(fmt("menu/menu_button%d_%d.png", b, s), 140, b == 3 ? 50 : 56);
  file("menu/menu_option_background.png", 64, 208);

  // Options, pause panel and confirmations.
  file("option/option_bg.png", 512, 320);
  file("option/option_panel.png", 240, 140);
  file("option/option_confirm.png", 240, 110);
  for (const char* b : {"music", "sound"}) {
    for (const char* suffix : {"1", "2", "1m", "2m"})
      file(std::string("option/option_") + b + suffix + ".png", 44, 44);
  }
  for (const char* b : {"support", "restart", "home", "tutorial", "resume", "yes", "no"})
    button((std::string("option/option_") + b).c_str(), 44, 44);

  // Item screen.
  file("item/item_background.png", 512, 320);
  button("item/item_back", 72, 44);
  button("item/item_next", 72, 44);

  // Result summary.
  file("summary/summary_background.png", 512, 320);
  button("summary/summary_home", 52, 52);
  button("summary/summary_restart", 52, 52);
  file("summary/summary_award.png", 76, 64);

  // Tutorial: pages sit between the top edge and the first text line.
  file("tutorial/tutorial_background.png", 512, 320);
  for (int p = 1; p <= 7; ++p) file(fmt("tutorial/tutorial_%d.png", p), 330, 156);
  button("tutorial/tutorial_back", 72, 44);
  button("tutorial/tutorial_next", 72, 44);

  // Story panels: four for the first story, three for the second. Their heights make the
  // panels, stopped in their column, stand one above the other with a 4-point gutter.
  const int story1[4] = {66, 116, 142, 77}, story2[3] = {140, 141, 147};
  for (int n = 1; n <= 4; ++n) file(fmt("story/story%d_%d.png", 1, n), 440, story1[n - 1]);
  for (int n = 1; n <= 3; ++n) file(fmt("story/story%d_%d.png", 2, n), 440, story2[n - 1]);
  return v;
}

std::vector<TextKey> buildTextKeys() {
  std::vector<TextKey> v = {
      {"menu.time.text", 20, 124},
      {"menu.survival.text", 20, 124},
      {"menu.moregame.text", 20, 124},
      {"menu.like.text", 20, 124},
      {"item.item1t.text", 15, 150},
      {"item.item1t.desc", 14, 150},
      {"item.item1s.text", 15, 150},
      {"item.item1s.desc", 14, 150},
      {"item.item2.text", 15, 150},
      {"item.item2.desc", 14, 150},
      {"item.item3.text", 15, 150},
      {"item.item3.desc", 14, 150},
      {"item.item4.text", 15, 150},
      {"item.item4.desc", 14, 150},
      {"item.item5.text", 15, 150},
      {"item.item5.desc", 14, 150},
      {"item.cost.text", 15, 48},           // the price stands 55 points to its right
      {"item.remaining.text", 18, 108},     // the "X" of the coins line stands 120 to its right
      {"common.cannotuse3.text", 14, 280},  // popups: on the 300-wide board
      {"common.notenough.text", 15, 280},
      {"common.useall.text", 13, 280},
      {"common.ready.text", 28, 280},
      {"game.timeout", 32, 280},
      {"game.over", 32, 280},
      {"common.confirm.text", 16, 220},  // confirmation board, 240 wide
      {"common.quit.text", 16, 220},
  };
  for (int i = 1; i <= 4; ++i) v.push_back({fmt("summary.text.%d", i), 20, 150});
  // The first line runs above the back and next buttons; the second passes between them.
  for (int p = 1; p <= 7; ++p) {
    v.push_back({fmt("tutorial.text.%d.1", p), 20, 460});
    v.push_back({fmt("tutorial.text.%d.2", p), 20, 310});
  }
  return v;
}

}  // namespace

const std::vector<AtlasInfo>& atlases() {
  static const std::vector<AtlasInfo> v = {
      {Atlas::Game, "game/images.plist", "game/images.png"},
      {Atlas::Item, "item/item.plist", "item/item.png"},
      {Atlas::Number, "game/number.plist", "game/number.png"},
  };
  return v;
}

const AtlasInfo& atlasInfo(Atlas id) {
  for (const AtlasInfo& a : atlases())
    if (a.id == id) return a;
  throw std::invalid_argument("not an atlas");
}

const std::vector<ImageEntry>& images() {
  static const std::vector<ImageEntry> v = buildImages();
  return v;
}

const std::vector<SoundEntry>& sounds() {
  static const std::vector<SoundEntry> v = {
      {"sound/click.mp3", 0.03, 0.4, false},      {"sound/ball_bounce.mp3", 0.05, 0.6, false},
      {"sound/ball_rim.mp3", 0.1, 1.2, false},    {"sound/ball_net.mp3", 0.1, 1.0, false},
      {"sound/critical.mp3", 0.2, 1.5, false},    {"sound/finish.mp3", 0.5, 3.0, false},
      {"sound/statistics.mp3", 0.05, 0.8, false}, {"sound/opening.mp3", 15.0, 30.0, true},
      {"sound/mode_sound.mp3", 15.0, 30.0, true},
  };
  return v;
}

const std::vector<TextKey>& textKeys() {
  static const std::vector<TextKey> v = buildTextKeys();
  return v;
}

const std::vector<std::string>& textTables() {
  static const std::vector<std::string> v = {"lang_en.json", "lang_zh.json", "lang_zh-Hant.json"};
  return v;
}

}  // namespace assetgen
