/*
 * Collects the characters the translations use and cuts a font down to the glyphs they need.
 * shownCharacters builds the set that subsetFont takes as its second argument, and HarfBuzz does
 * both the UTF-8 decoding and the cutting. Failures in reading or cutting the font surface as
 * std::runtime_error.
 */
#include "font_subset.h"

#include "texts.h"

#include <hb-subset.h>
#include <hb.h>

#include <memory>
#include <stdexcept>

namespace assetgen {
namespace {

// The destroy function is a template argument, so the deleter holds no state, and each HarfBuzz
// reference is released on every exit, including a throw.
template <class T, void (*Destroy)(T*)>
struct HbDeleter {
  void operator()(T* p) const { Destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using Buffer = std::unique_ptr<hb_buffer_t, HbDeleter<hb_buffer_t, hb_buffer_destroy>>;
using Input = std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;

// The characters of `text`, decoded by HarfBuzz (before shaping a buffer holds code points).
void addCharacters(const std::string& text, std::set<char32_t>& out) {
  Buffer buffer(hb_buffer_create());
  hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  // The glyph infos belong to the buffer, so they are read while it is alive; the set drops
  // repeats.
  for (unsigned i = 0; i < count; ++i) out.insert(infos[i].codepoint);
}

}  // namespace

std::set<char32_t> shownCharacters() {
  std::set<char32_t> characters;
  // Printable ASCII, 0x20 to 0x7e, goes in whether or not a translation uses it, and so does the
  // replacement character U+FFFD.
  for (char32_t c = 0x20; c < 0x7f; ++c) characters.insert(c);
  characters.insert(0xfffd);
  for (const auto& [key, t] : translations()) {
    addCharacters(t.en, characters);
    addCharacters(t.zh, characters);
    addCharacters(t.zhHant, characters);
  }
  return characters;
}

std::vector<unsigned char> subsetFont(const std::string& fontFile, const std::set<char32_t>& characters) {
  Blob blob(hb_blob_create_from_file_or_fail(fontFile.c_str()));
  if (!blob) throw std::runtime_error("cannot read the font " + fontFile);
  Face face(hb_face_create(blob.get(), 0));
  // hb_face_create does not return null for data it cannot parse, so a glyph count of zero is the
  // test for an unusable font.
  if (hb_face_get_glyph_count(face.get()) == 0) throw std::runtime_error("no glyphs in the font " + fontFile);
  Input input(hb_subset_input_create_or_fail());
  if (!input) throw std::runtime_error("out of memory cutting the font");
  // The set belongs to the input and must not be destroyed here; filling it selects what the cut
  // keeps.
  hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
  for (char32_t c : characters) hb_set_add(unicodes, c);
  Face cut(hb_subset_or_fail(face.get(), input.get()));
  if (!cut) throw std::runtime_error("cannot cut the font " + fontFile);
  Blob bytes(hb_face_reference_blob(cut.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(bytes.get(), &length);
  if (data == nullptr || length == 0) throw std::runtime_error("the cut font " + fontFile + " is empty");
  // The data pointer is valid only while the blob lives, so the bytes are copied out before it is
  // released.
  return std::vector<unsigned char>(data, data + length);
}

}  // namespace assetgen
