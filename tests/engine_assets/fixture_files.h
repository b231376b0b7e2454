// Small files written by the tests themselves (into a test_support::TempDir): PNG pictures, and
// a capture of the engine log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stage/log.h"
#include "test_support/temp_dir.h"

namespace fixture {

// RGBA8 pixels of a picture, top row first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Encodes `pixels` as an 8-bit RGBA PNG.
std::string encodePng(const Pixels& pixels);

// A PNG spelled out at the level of the file: colour type, bit depth, packed rows as stored,
// and for palette images the palette and its transparency entries.
struct RawPng {
  int width = 0;
  int height = 0;
  int colorType = 0;  // PNG_COLOR_TYPE_...
  int bitDepth = 8;
  std::vector<uint8_t> rows;     // height rows of packed samples, big-endian for 16 bits
  std::vector<uint8_t> palette;  // r, g, b triples
  std::vector<uint8_t> alphas;   // tRNS entries for the palette
};

// Encodes `png` with libpng's writer, exactly as described.
std::string encodeRawPng(const RawPng& png);

// Collects every engine log line while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }
  // How many lines contain `text`.
  int count(const std::string& text) const;

 private:
  std::vector<std::string> lines_;
  stage::LogSink previous_;
};

}  // namespace fixture
