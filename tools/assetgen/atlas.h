// Packing frames into one texture and describing them in a texture-packer property list.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

/// A frame to pack: its name and size in pixels.
struct FrameSize {
  std::string name;  ///< frame name, e.g. "ball_1.png"
  int w = 0;         ///< pixels
  int h = 0;         ///< pixels
};

/// A frame's place in the texture, in pixels from the top left.
struct PlacedFrame {
  std::string name;  ///< frame name
  int x = 0;         ///< left edge
  int y = 0;         ///< top edge
  int w = 0;         ///< width
  int h = 0;         ///< height
};

/// The packed texture: its size and every frame's place.
struct Packing {
  int width = 0;                    ///< texture width in pixels
  int height = 0;                   ///< texture height in pixels
  std::vector<PlacedFrame> frames;  ///< in the order of the input
};

/// Packs frames unrotated with `padding` transparent pixels around each (skyline, bottom-left
/// first), trying texture widths up to `maxWidth` for the smallest area. Deterministic for equal
/// input. Throws std::runtime_error when a frame is wider than `maxWidth` allows.
Packing packFrames(const std::vector<FrameSize>& frames, int padding, int maxWidth);

/// The property list (XML, texture-packer format 2) of a packing whose texture is
/// `textureFileName` (relative to the property list's folder).
std::string plistText(const Packing& packing, const std::string& textureFileName);

}  // namespace assetgen
