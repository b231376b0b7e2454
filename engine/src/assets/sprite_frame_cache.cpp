/*
 * Loads atlas property lists into a table of sprite frames found by name. Loading parses the list,
 * finds the atlas picture, turns each record into a checked FrameRecord and then a SpriteFrame,
 * and registers it under its name and aliases. Besides the frames, the cache remembers which atlas
 * last gave each name and which names each atlas gave; a repeated load is skipped only while the
 * two agree. Code that changes the frame under a name must therefore update its owner as well.
 */
#include "stage/sprite_frame_cache.h"

#include <cmath>
#include <cstdlib>

#include "plist.h"
#include "stage/file_utils.h"
#include "stage/log.h"
#include "stage/texture_cache.h"

namespace stage {
namespace {

// Reads exactly `count` numbers from texts like "{{1,2},{3,4}}" or "{5,-6}".
bool parseNumbers(const PlistValue& value, float* out, int count) {
  if (!value.isString()) return false;
  const std::string& text = value.text;
  const char* p = text.c_str();
  int found = 0;
  // Braces, commas and spaces are skipped wherever they stand, so only the run of numbers matters:
  // "{{1,2},{3,4}}" gives 1, 2, 3, 4.
  while (*p) {
    if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
      ++p;
      continue;
    }
    char* end = nullptr;
    float number = std::strtof(p, &end);
    // Refuses text that is no number, a number too many (before it could be written past `out`),
    // and the "inf" and "nan" that strtof accepts.
    if (end == p || found == count || !std::isfinite(number)) return false;
    out[found++] = number;
    p = end;
  }
  return found == count;
}

bool parseRect(const PlistValue& value, Rect& rect) {
  float n[4];
  if (!parseNumbers(value, n, 4)) return false;
  rect = Rect(n[0], n[1], n[2], n[3]);
  return true;
}

bool parseVec(const PlistValue& value, Vec2& vec) {
  float n[2];
  if (!parseNumbers(value, n, 2)) return false;
  vec = Vec2(n[0], n[1]);
  return true;
}

bool parseSize(const PlistValue& value, Size& size) {
  Vec2 v;
  if (!parseVec(value, v)) return false;
  size = Size(v.x, v.y);
  return true;
}

float number(const PlistValue& value) { return value.number(); }

// A frame as its atlas describes it: the position is relative to the atlas picture, and the
// rectangle's width and height are those of the upright frame even when it is stored rotated.
struct FrameRecord {
  Rect rect;
  bool rotated = false;
  Vec2 offset;
  Size originalSize;
};

// The keys of a frame record in formats 1 and 2, and in format 3: the same fields under other names.
struct FrameKeys {
  const char* rect;
  const char* rotated;
  const char* offset;
  const char* sourceSize;
};
constexpr FrameKeys kFrameKeys{"frame", "rotated", "offset", "sourceSize"};
constexpr FrameKeys kTextureRectKeys{"textureRect", "textureRotated", "spriteOffset", "spriteSourceSize"};

// Only the rectangle is required. A missing offset stays at its default, but one that is present
// and malformed fails the whole record.
bool readKeyedRecord(const PlistValue& record, const FrameKeys& keys, FrameRecord& frame) {
  if (!parseRect(record[keys.rect], frame.rect)) return false;
  // Anything but a true boolean, including a missing key, means not rotated.
  frame.rotated = record[keys.rotated].isBool() && record[keys.rotated].boolean;
  if (record.has(keys.offset) && !parseVec(record[keys.offset], frame.offset)) return false;
  // Without a source size the frame counts as untrimmed, its original size being that of its
  // rectangle.
  if (!record.has(keys.sourceSize)) {
    frame.originalSize = frame.rect.size;
    return true;
  }
  return parseSize(record[keys.sourceSize], frame.originalSize);
}

// Frame records of the four formats atlas tools write: 0 (numbers), 1 and 2 ("frame"...),
// 3 ("textureRect"...). Returns false when a required key is missing or malformed.
bool readFrameRecord(const PlistValue& record, FrameRecord& frame) {
  if (!record.isDict()) return false;
  // The keys present decide the format; no format number is consulted.
  if (record.has(kFrameKeys.rect)) return readKeyedRecord(record, kFrameKeys, frame);
  if (record.has(kTextureRectKeys.rect)) return readKeyedRecord(record, kTextureRectKeys, frame);
  // This format has no rotation. Only "x" and "width" are tested for; other missing numbers read
  // as 0 through the null value.
  if (record.has("x") && record.has("width")) {
    frame.rect =
        Rect(number(record["x"]), number(record["y"]), number(record["width"]), number(record["height"]));
    frame.offset = Vec2(number(record["offsetX"]), number(record["offsetY"]));
    // The sign is dropped, so -64 becomes 64. If either side is missing or 0, the rectangle's size
    // stands in below.
    frame.originalSize =
        Size(std::fabs(number(record["originalWidth"])), std::fabs(number(record["originalHeight"])));
    if (frame.originalSize.width == 0 || frame.originalSize.height == 0) frame.originalSize = frame.rect.size;
    return true;
  }
  return false;
}

// The area a frame covers in its atlas (rotated frames lie on their side) must be inside it.
bool liesInside(const FrameRecord& frame, Size atlas) {
  // A rotated frame of 30x50 covers 50 across and 30 down. At x = 60 in an atlas 100 wide it ends
  // at 110 and is refused, though upright it would end at 90.
  float w = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
  float h = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
  return frame.rect.size.width > 0 && frame.rect.size.height > 0 && frame.rect.origin.x >= 0 &&
         frame.rect.origin.y >= 0 && frame.rect.origin.x + w <= atlas.width &&
         frame.rect.origin.y + h <= atlas.height;
}

// Keeps the slash so that a file name can be appended directly; a path without a folder gives "".
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A dot before the last slash belongs to a folder, not an extension: "ui.v2/hero" becomes
// "ui.v2/hero.png", and "ui/hero.plist" becomes "ui/hero.png".
std::string withPngExtension(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  std::string stem =
      (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? path : path.substr(0, dot);
  return stem + ".png";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
  static SpriteFrameCache instance;
  return &instance;
}

// Bad frames are skipped one by one with a warning. The call fails when the file, its frames
// dictionary or its picture cannot be had, or when there were frames and none was usable.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  FileUtils* files = FileUtils::getInstance();
  std::string full = files->fullPathForFilename(plist);
  if (full.empty()) {
    logTagged(LogLevel::Warning, "", "atlas %s: no such file", plist.c_str());
    return false;
  }
  // Tested before parsing, so asking again for an atlas whose names are all still its own costs no
  // file read.
  if (stillOwnsItsFrames(full)) return true;

  PlistValue document;
  std::string error;
  if (!parsePlist(files->getStringFromFile(full), document, error)) {
    logTagged(LogLevel::Warning, "", "atlas %s: %s", full.c_str(), error.c_str());
    return false;
  }
  const PlistValue& frames = document["frames"];
  if (!frames.isDict()) {
    logTagged(LogLevel::Warning, "", "atlas %s: no frames dictionary", full.c_str());
    return false;
  }

  // Safe to chain without checks: a missing "metadata" yields the null value, which is not a
  // string.
  const PlistValue& textureName = document["metadata"]["textureFileName"];
  std::string texturePath = textureName.isString() && !textureName.text.empty()
                                ? folderOf(full) + textureName.text
                                : withPngExtension(full);
  // The atlas's picture: a texture of its own, or its rectangle of a page it was packed into,
  // in which case every frame lies that far into the page.
  TextureCache* textures = TextureCache::getInstance();
  // The picture named beside the list is preferred. isFileExist also accepts a picture packed into
  // a page.
  SpriteFrame* atlas = files->isFileExist(texturePath) ? textures->imageFrame(texturePath) : nullptr;
  // Second try, with the name as written and without the atlas's folder.
  if (!atlas && textureName.isString()) atlas = textures->imageFrame(textureName.text);
  if (!atlas) {
    logTagged(LogLevel::Warning, "", "atlas %s: texture %s cannot be loaded", full.c_str(),
              texturePath.c_str());
    return false;
  }
  Texture* texture = atlas->getTexture();
  const Rect area = atlas->getRectInPixels();

  size_t added = 0;
  // Reached only once the picture is there, so a first load that fails earlier leaves no entry and
  // the next call tries again. The names are collected afresh.
  std::vector<std::string>& given = atlases_[full];
  given.clear();
  // A name already in use passes to this atlas. The previous owner then fails stillOwnsItsFrames,
  // so loading it again takes the name back.
  auto give = [&](SpriteFrame* frame, const std::string& name) {
    frames_[name] = frame;
    owners_[name] = full;
    given.push_back(name);
  };
  for (const auto& [name, value] : frames.dict) {
    FrameRecord record;
    if (!readFrameRecord(value, record)) {
      logTagged(LogLevel::Warning, "", "atlas %s: frame %s is malformed, skipped", full.c_str(),
                name.c_str());
      continue;
    }
    // Checked against the atlas's own area, not the whole page, so a frame cannot reach into a
    // neighbouring picture.
    if (!liesInside(record, area.size)) {
      logTagged(LogLevel::Warning, "", "atlas %s: frame %s lies outside its %dx%d texture, skipped",
                full.c_str(), name.c_str(), int(area.size.width), int(area.size.height));
      continue;
    }
    // With the atlas at (100,200) in its page, a frame at (10,20) lies at (110,220) in the
    // texture.
    const Rect inTexture(area.origin.x + record.rect.origin.x, area.origin.y + record.rect.origin.y,
                         record.rect.size.width, record.rect.size.height);
    SpriteFrame* frame =
        SpriteFrame::create(texture, inTexture, record.rotated, record.offset, record.originalSize, name);
    give(frame, name);
    // Aliases share the one SpriteFrame. Without the key the null value's empty array makes this
    // loop do nothing.
    for (const PlistValue& alias : value["aliases"].array) {
      if (alias.isString()) give(frame, alias.text);
    }
    ++added;
  }
  return added > 0 || frames.dict.empty();
}

// One name replaced or removed since loading is enough to answer false, and the whole atlas is
// then read again.
bool SpriteFrameCache::stillOwnsItsFrames(const std::string& atlas) const {
  auto loaded = atlases_.find(atlas);
  if (loaded == atlases_.end()) return false;
  for (const std::string& name : loaded->second) {
    auto owner = owners_.find(name);
    if (owner == owners_.end() || owner->second != atlas) return false;
  }
  return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  if (!frame) return;
  frames_[name] = frame;
  // A frame added by hand belongs to no atlas, so an atlas that gave this name before will be read
  // again when next asked for.
  owners_.erase(name);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto found = frames_.find(name);
  return found == frames_.end() ? nullptr : found->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  frames_.erase(name);
  // Dropping the owner lets a later load of the atlas restore the name.
  owners_.erase(name);
}

void SpriteFrameCache::removeAll() {
  frames_.clear();
  owners_.clear();
  // With no atlas on record, the next request for one reads its file again.
  atlases_.clear();
}

}  // namespace stage
