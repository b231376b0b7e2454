/// The one cache of named sprite frames, filled from property-list atlases.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "stage/ref.h"
#include "stage/sprite_frame.h"

namespace stage {

/// Frames by name, loaded from Apple XML property-list atlases as texture-packing tools write
/// them (a `frames` dictionary of name to frame record, a `metadata` dictionary naming the
/// texture). Frame record formats 0 to 3 are understood. Game thread only.
class SpriteFrameCache {
 public:
  /// The singleton.
  static SpriteFrameCache* getInstance();

  /// Loads every frame of the atlas `plist` (resolved through FileUtils). The texture named by
  /// `metadata.textureFileName` is looked up beside the plist (same folder), then as a resource
  /// name; without that key the plist's name with ".png" is used. A texture packed into a page
  /// (FileUtils::addImagePages) gives frames of the page, each moved by the texture's place on
  /// it. A frame whose name already
  /// exists replaces it. An atlas (by resolved file) is not read again while every frame name
  /// it gave is still its own; once another atlas took one (the same name in the other artwork
  /// folder, after a change of resolution) or a frame was removed or replaced by hand, it is
  /// read again. A missing or broken file, a missing texture or a malformed frame is logged in
  /// one line and skipped; returns false when nothing could be loaded.
  bool addSpriteFramesWithFile(const std::string& plist);

  /// Adds or replaces the frame `name` (retained by the cache; no atlas owns it).
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);

  /// The frame `name`, or nullptr when the cache has none (the caller decides whether that is
  /// an error).
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;

  /// Drops the frame `name` if present.
  void removeSpriteFrameByName(const std::string& name);

  /// Drops every frame and forgets which atlases were loaded.
  void removeAll();

  /// How many frames the cache holds.
  size_t frameCount() const { return frames_.size(); }

 private:
  SpriteFrameCache() = default;
  bool stillOwnsItsFrames(const std::string& atlas) const;

  std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
  std::unordered_map<std::string, std::string> owners_;  // frame name -> atlas file it came from
  std::unordered_map<std::string, std::vector<std::string>>
      atlases_;  // atlas file -> the frame names it gave
};

}  // namespace stage
