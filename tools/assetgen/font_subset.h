// The shipped font cut down to the characters the game can show, with the outlines and hinting
// of the original (HarfBuzz's subsetter).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace assetgen {

/// Every character a label of the game can show: printable ASCII (digits, scores, the clock and
/// whatever the code composes), U+FFFD (what the engine draws for bytes that are no UTF-8) and
/// every character of the three text tables.
std::set<char32_t> shownCharacters();

/// The first face of `fontFile` (a TrueType file or collection) holding only the glyphs of
/// `characters` (those the font has), as a TrueType file. Throws std::runtime_error when the
/// font cannot be read or cut.
std::vector<unsigned char> subsetFont(const std::string& fontFile, const std::set<char32_t>& characters);

}  // namespace assetgen
