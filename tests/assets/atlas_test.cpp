// The three atlases in both resolutions: every frame the game names is in the right one, lies
// inside its texture without overlapping another, and is drawn at the size the layouts need.
#include "asset_files.h"
#include "catalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace assets_test;

namespace {

struct Loaded {
  Plist plist;
  Pixels texture;
};

Loaded load(const char* folder, const assetgen::AtlasInfo& a) {
  Loaded l;
  l.plist = readPlist(resourceRoot() / folder / a.plist);
  // The texture name is relative to the property list's folder.
  l.texture = readPicture(resourceRoot() / folder,
                          (fs::path(a.plist).parent_path() / l.plist.textureFileName).string());
  return l;
}

std::string sizeText(int w, int h) { return "{" + std::to_string(w) + "," + std::to_string(h) + "}"; }

}  // namespace

TEST(Atlas, PropertyListsCarryTheTexturePackerKeysAndMatchTheirTexture) {
  for (const char* folder : {assetgen::kSdFolder, assetgen::kHdFolder})
    for (const assetgen::AtlasInfo& a : assetgen::atlases()) {
      SCOPED_TRACE(std::string(folder) + "/" + a.plist);
      Loaded l = load(folder, a);
      ASSERT_TRUE(l.plist.ok);
      EXPECT_EQ(l.plist.format, 2);
      EXPECT_EQ(fs::path(a.plist).parent_path() / l.plist.textureFileName, fs::path(a.texture));
      ASSERT_GT(l.texture.width, 0) << "texture unreadable";
      EXPECT_EQ(l.plist.width, l.texture.width);
      EXPECT_EQ(l.plist.height, l.texture.height);
      for (const auto& [name, f] : l.plist.frames) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(f.rotated);
        EXPECT_EQ(f.offset, "{0,0}");
        EXPECT_EQ(f.sourceSize, sizeText(f.w, f.h));
        EXPECT_EQ(f.sourceColorRect, "{{0,0}," + sizeText(f.w, f.h) + "}");
      }
    }
}

TEST(Atlas, EveryNamedFrameIsInItsAtlasAtItsSizeAndNowhereElse) {
  for (const char* folder : {assetgen::kSdFolder, assetgen::kHdFolder}) {
    const int scale = std::string(folder) == assetgen::kHdFolder ? 2 : 1;
    std::map<assetgen::Atlas, Plist> lists;
    for (const assetgen::AtlasInfo& a : assetgen::atlases()) lists[a.id] = load(folder, a).plist;
    std::set<std::string> named;
    for (const assetgen::ImageEntry& e : assetgen::images()) {
      if (e.atlas == assetgen::Atlas::None) continue;
      SCOPED_TRACE(std::string(folder) + ": " + e.name);
      named.insert(e.name);
      // Start-up loads all three atlases into one cache, so a name in two atlases would
      // shadow the other one.
      for (const auto& [id, plist] : lists) EXPECT_EQ(plist.frames.count(e.name), id == e.atlas ? 1u : 0u);
      auto it = lists[e.atlas].frames.find(e.name);
      ASSERT_NE(it, lists[e.atlas].frames.end());
      EXPECT_EQ(it->second.w, e.width * scale);
      EXPECT_EQ(it->second.h, e.height * scale);
    }
    for (const auto& [id, plist] : lists)
      for (const auto& [name, f] : plist.frames) EXPECT_TRUE(named.count(name)) << "unnamed frame " << name;
  }
}

TEST(Atlas, FramesLieInsideTheTextureApartFromEachOtherAndAreDrawn) {
  for (const char* folder : {assetgen::kSdFolder, assetgen::kHdFolder})
    for (const assetgen::AtlasInfo& a : assetgen::atlases()) {
      SCOPED_TRACE(std::string(folder) + "/" + a.plist);
      Loaded l = load(folder, a);
      ASSERT_GT(l.texture.width, 0);
      std::vector<std::pair<std::string, Frame>> frames(l.plist.frames.begin(), l.plist.frames.end());
      for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i].second;
        SCOPED_TRACE(frames[i].first);
        ASSERT_GE(f.x, 0);
        ASSERT_GE(f.y, 0);
        ASSERT_LE(f.x + f.w, l.texture.width);
        ASSERT_LE(f.y + f.h, l.texture.height);
        // A gap of at least one pixel, so filtering never picks up a neighbour.
        for (std::size_t j = i + 1; j < frames.size(); ++j) {
          const Frame& g = frames[j].second;
          bool apart = f.x + f.w < g.x || g.x + g.w < f.x || f.y + f.h < g.y || g.y + g.h < f.y;
          EXPECT_TRUE(apart) << "touches " << frames[j].first;
        }
        bool ink = false;
        for (int y = f.y; y < f.y + f.h && !ink; ++y)
          for (int x = f.x; x < f.x + f.w && !ink; ++x) ink = l.texture.alpha(x, y) > 16;
        EXPECT_TRUE(ink) << "frame is empty";
      }
    }
}

TEST(Atlas, LargeFramesAreTwiceTheSmallOnes) {
  for (const assetgen::AtlasInfo& a : assetgen::atlases()) {
    const Plist sd = load(assetgen::kSdFolder, a).plist, hd = load(assetgen::kHdFolder, a).plist;
    ASSERT_EQ(sd.frames.size(), hd.frames.size());
    for (const auto& [name, f] : sd.frames) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(hd.frames.count(name));
      EXPECT_EQ(hd.frames.at(name).w, 2 * f.w);
      EXPECT_EQ(hd.frames.at(name).h, 2 * f.h);
    }
  }
}

TEST(Atlas, FramesThatReplaceEachOtherShareOneSize) {
  // Sprites switch between these frames in place (anchored at their centre): a ball's radius
  // is read off its frame, animations and digits must not jump.
  const Plist game = load(assetgen::kSdFolder, assetgen::atlasInfo(assetgen::Atlas::Game)).plist;
  const Plist numbers = load(assetgen::kSdFolder, assetgen::atlasInfo(assetgen::Atlas::Number)).plist;
  const Plist items = load(assetgen::kSdFolder, assetgen::atlasInfo(assetgen::Atlas::Item)).plist;
  auto sameSize = [](const Plist& p, const std::string& prefix, const std::string& except = "") {
    int w = -1, h = -1, n = 0;
    for (const auto& [name, f] : p.frames) {
      if (name.rfind(prefix, 0) != 0 || (!except.empty() && name.rfind(except, 0) == 0)) continue;
      if (w < 0) {
        w = f.w;
        h = f.h;
      }
      EXPECT_EQ(f.w, w) << name;
      EXPECT_EQ(f.h, h) << name;
      ++n;
    }
    EXPECT_GT(n, 1) << prefix;
  };
  sameSize(game, "ball_");
  sameSize(game, "basketnet_");
  for (int c = 3; c <= 9; ++c) sameSize(game, "combo_" + std::to_string(c) + "_e");
  sameSize(game, "cross2_e");
  sameSize(game, "cross10_e");
  sameSize(numbers, "golden_");
  sameSize(numbers, "coin_");
  sameSize(items, "item_");
  EXPECT_EQ(game.frames.at("full_heart.png").w, game.frames.at("no_heart.png").w);
  EXPECT_EQ(game.frames.at("full_heart.png").h, game.frames.at("no_heart.png").h);
  // The two frames of a special ball's pulse differ, or the pulse would not show.
  const Pixels tex = readPicture(resourceRoot() / assetgen::kSdFolder, "game/images.png");
  for (const char* special : {"multi", "ice", "fasten", "golden", "addition"}) {
    const Frame& a = game.frames.at(std::string("ball_") + special + "_e1.png");
    const Frame& b = game.frames.at(std::string("ball_") + special + "_e2.png");
    int differing = 0;
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x)
        for (int c = 0; c < 4; ++c) {
          int pa = tex.rgba[((a.y + y) * tex.width + a.x + x) * 4 + c];
          int pb = tex.rgba[((b.y + y) * tex.width + b.x + x) * 4 + c];
          if (std::abs(pa - pb) > 24) ++differing;
        }
    EXPECT_GT(differing, a.w * a.h / 10) << special << " pulse frames look alike";
  }
}

namespace {

// Alpha of a frame's pixel, (x, y) from the frame's top left, in texture pixels.
int frameAlpha(const Pixels& tex, const Frame& f, int x, int y) { return tex.alpha(f.x + x, f.y + y); }

}  // namespace

TEST(Atlas, ArtworkFitsTheGeometryTheGameAssumes) {
  // Basket and net stand on one point with centred anchors; the game's rim ends lie 30 points
  // either side of that point, and a ball's radius is half its frame's width.
  for (const char* folder : {assetgen::kSdFolder, assetgen::kHdFolder}) {
    SCOPED_TRACE(folder);
    const int k = std::string(folder) == assetgen::kHdFolder ? 2 : 1;
    const Loaded game = load(folder, assetgen::atlasInfo(assetgen::Atlas::Game));
    ASSERT_GT(game.texture.width, 0);
    for (int n = 1; n <= 6; ++n) {
      const std::string name = "basketnet_" + std::to_string(n) + ".png";
      SCOPED_TRACE(name);
      const Frame& f = game.plist.frames.at(name);
      const int cx = f.w / 2, cy = f.h / 2;
      // The front of the rim runs through both rim ends on the centre line...
      for (int end : {-30, 30}) {
        bool rim = false;
        for (int dy = -2 * k; dy <= 3 * k; ++dy)
          rim = rim || frameAlpha(game.texture, f, cx + end * k, cy + dy) > 128;
        EXPECT_TRUE(rim) << "no rim at " << end;
      }
      // ...nothing stands above it, and the net hangs below it.
      for (int y = 0; y < cy - 8 * k; ++y)
        for (int x = 0; x < f.w; ++x) ASSERT_LT(frameAlpha(game.texture, f, x, y), 16) << "ink above the rim";
      int below = 0;
      for (int y = cy + 12 * k; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) below += frameAlpha(game.texture, f, x, y) > 128;
      EXPECT_GT(below, 30 * k * k) << "no net under the rim";
    }
    const Pixels board = readPicture(resourceRoot() / folder, "game/basket_board.png");
    ASSERT_GT(board.width, 0);
    for (int end : {-30, 30}) {
      bool rim = false;
      for (int dy = -6 * k; dy <= 2 * k; ++dy)
        rim = rim || board.alpha(board.width / 2 + end * k, board.height / 2 + dy) > 128;
      EXPECT_TRUE(rim) << "board: no rim at " << end;
    }
    for (const auto& [name, f] : game.plist.frames) {
      if (name.rfind("ball_", 0) != 0) continue;
      SCOPED_TRACE(name);
      // Round and as wide as the frame: ink reaches the middle of each edge, not the corners.
      EXPECT_GT(frameAlpha(game.texture, f, f.w / 2, 0), 128);
      EXPECT_GT(frameAlpha(game.texture, f, f.w / 2, f.h - 1), 128);
      EXPECT_GT(frameAlpha(game.texture, f, 0, f.h / 2), 128);
      EXPECT_GT(frameAlpha(game.texture, f, f.w - 1, f.h / 2), 128);
      EXPECT_LT(frameAlpha(game.texture, f, 1, 1), 16);
      EXPECT_LT(frameAlpha(game.texture, f, f.w - 2, f.h - 2), 16);
    }
  }
}
