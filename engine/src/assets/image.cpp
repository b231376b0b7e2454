#include "stage/image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "stage/file_utils.h"

namespace stage {
namespace {

// The most any chunk may make libpng allocate. The chunks the decoder keeps (palette,
// transparency) are tiny and the pixel data streams through a small window, so only a hostile file
// comes near it.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;

// Everything the libpng callbacks and the error path share. libpng reports errors by
// longjmp-ing out of its calls, so the decoding function below keeps no C++ object with a
// destructor alive across them: its state is this plain struct, whose address libpng holds, and
// the pixel vector it fills lives in the caller's frame, which a longjmp never leaves.
struct PngDecode {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  int maxSide = 0;
  bool headerOnly = false;                 // stop once the size is known
  std::vector<uint8_t>* pixels = nullptr;  // the caller's; decoded straight into, no second copy
  png_bytep* rows = nullptr;               // malloc'd row pointers into `pixels`
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  char message[200] = "";
  char warning[200] = "";  // the last warning, often the real cause of the error that follows
};

void onError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngDecode*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void onWarning(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngDecode*>(png_get_error_ptr(png));
  std::snprintf(state->warning, sizeof state->warning, "%s", message);
}

void readBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* state = static_cast<PngDecode*>(png_get_io_ptr(png));
  if (count > state->size - state->position) png_error(png, "file ends early");
  std::memcpy(out, state->data + state->position, count);
  state->position += count;
}

// Decodes into *state->pixels; false with state->message on failure (row pointers freed; the
// caller empties the pixels).
bool decode(PngDecode* state) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, onError, onWarning);
  if (!png) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::free(state->rows);
    state->rows = nullptr;
    if (!state->message[0]) std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  png_set_read_fn(png, state, readBytes);
  png_set_user_limits(png, png_uint_32(state->maxSide), png_uint_32(state->maxSide));
  // libpng buffers an ancillary chunk whole (and zero-fills the buffer) before checking it, and
  // treats a length beyond its limit as a mere warning; so a few bytes claiming a 2 GB text chunk
  // would cost 2 GB. The decoder needs none of those chunks (no gamma, no text, no profile):
  // they are skipped unread, and the limit stays as a second guard.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  // Every chunk's CRC already guards the stored bytes, so zlib's second sum over the inflated
  // stream finds nothing new; skipping it makes a page decode about a tenth faster.
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(png, info);

  int colorType = png_get_color_type(png, info);
  int bitDepth = png_get_bit_depth(png, info);
  // Samples keep their stored values (no gamma conversion): 16-bit samples keep their high
  // byte, palettes and grey expand, tRNS becomes alpha, and opaque types get alpha 255.
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (hasTransparency) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTransparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  state->width = png_get_image_width(png, info);
  state->height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != size_t(state->width) * 4) png_error(png, "unexpected pixel layout");
  if (state->headerOnly) {
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }
  state->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * state->height));
  if (!state->rows) png_error(png, "out of memory");
  // A throw must not cross libpng's frames, and a longjmp must not leave a catch block.
  bool allocated = true;
  try {
    state->pixels->resize(size_t(state->width) * state->height * 4);
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated) png_error(png, "out of memory");
  uint8_t* pixels = state->pixels->data();
  for (png_uint_32 y = 0; y < state->height; ++y) state->rows[y] = pixels + size_t(y) * state->width * 4;
  png_read_image(png, state->rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(state->rows);
  state->rows = nullptr;
  return true;
}

Image failure(const std::string& label, const std::string& why) {
  Image image;
  image.error = label + ": " + why;
  return image;
}

}  // namespace

void premultiplyAlpha(const uint8_t* rgba, size_t count, uint8_t* out) {
  for (const uint8_t* end = rgba + count * 4; rgba != end; rgba += 4, out += 4) {
    const unsigned a = rgba[3];
    out[0] = static_cast<uint8_t>((rgba[0] * a + 127) / 255);
    out[1] = static_cast<uint8_t>((rgba[1] * a + 127) / 255);
    out[2] = static_cast<uint8_t>((rgba[2] * a + 127) / 255);
    out[3] = static_cast<uint8_t>(a);
  }
}

Image Image::loadPng(const std::string& name) {
  FileUtils* files = FileUtils::getInstance();
  std::string full = files->fullPathForFilename(name);
  if (full.empty()) return failure(name, "no such file");
  std::vector<uint8_t> bytes = files->getDataFromFile(full);
  if (bytes.empty()) return failure(full, "empty or unreadable file");
  return decodePng(bytes.data(), bytes.size(), full);
}

bool Image::readPngSize(const std::string& name, int& width, int& height, std::string& error) {
  FileUtils* files = FileUtils::getInstance();
  const std::string full = files->fullPathForFilename(name);
  const std::vector<uint8_t> bytes = full.empty() ? std::vector<uint8_t>() : files->getDataFromFile(full);
  std::string why;
  PngDecode state;
  if (full.empty()) {
    why = "no such file";
  } else if (bytes.empty()) {
    why = "empty or unreadable file";
  } else if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    why = "not a PNG file";
  } else {
    state.data = bytes.data();
    state.size = bytes.size();
    state.maxSide = kMaxSide;
    state.headerOnly = true;
    if (!decode(&state)) why = std::string("corrupt PNG: ") + state.message;
  }
  if (!why.empty()) {
    error = (full.empty() ? name : full) + ": " + why;
    return false;
  }
  width = int(state.width);
  height = int(state.height);
  return true;
}

Image Image::decodePng(const uint8_t* data, size_t size, const std::string& label) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return failure(label, "not a PNG file");
  Image image;
  PngDecode state;
  state.data = data;
  state.size = size;
  state.maxSide = kMaxSide;
  state.pixels = &image.pixels;
  if (!decode(&state)) {
    std::string why = std::string("corrupt PNG: ") + state.message;
    if (state.warning[0]) why += std::string(" (") + state.warning + ")";
    return failure(label, why);
  }
  image.width = int(state.width);
  image.height = int(state.height);
  return image;
}

}  // namespace stage
