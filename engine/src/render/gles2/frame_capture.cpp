/*
 * Reads the current GL framebuffer back into memory as top-down, opaque RGBA pixels and encodes
 * such an image as a PNG file. Reading needs a current EGL context, while encoding works on the
 * pixels alone. The PNG is built completely in a string before the file is replaced, so an
 * encoding error leaves the path untouched.
 */
#include "stage/gles2/frame_capture.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <png.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "stage/file_system.h"

namespace stage {

// Coordinates outside the image give a value-initialised pixel. With width 10, pixel (3, 2) starts
// at byte (2 * 10 + 3) * 4 = 92.
FrameImage::Pixel FrameImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

FrameImage readFramebuffer(int width, int height) {
  FrameImage image;
  if (width <= 0 || height <= 0 || eglGetCurrentContext() == EGL_NO_CONTEXT) return image;
  image.width = width;
  image.height = height;
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottomUp(row * height);
  // A larger alignment left set elsewhere, such as 8, would pad odd-width rows and write past the
  // tightly sized buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  image.rgba.resize(bottomUp.size());
  for (int y = 0; y < height; ++y) {
    // GL returns the bottom row first. With height 3, output row 0 comes from row 2.
    std::memcpy(&image.rgba[row * y], &bottomUp[row * (height - 1 - y)], row);
  }
  // A screen has no alpha: what blending left in the alpha channel is not part of the picture.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

namespace {

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

// A throw must not cross libpng's frames, and a longjmp must not leave a catch block.
void appendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    out->append(reinterpret_cast<const char*>(data), size);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

// The output is a string, so there is nothing to flush. Passing null instead would select libpng's
// default, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

void fail(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

bool writePng(const std::string& path, const FrameImage& image, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    fail(error, "no image to write to " + path);
    return false;
  }
  std::string encoded;
  {
    PngWriter out;
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    out.info = out.png ? png_create_info_struct(out.png) : nullptr;
    if (!out.info) {
      fail(error, "libpng could not start writing " + path);
      return false;
    }
    // Built before setjmp, so a jump back skips no destructor and the early return frees the rows.
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y) {
      rows[y] = const_cast<png_bytep>(&image.rgba[static_cast<size_t>(y) * image.width * 4]);
    }
    // libpng errors, including the one appendBytes raises, land here with a nonzero result.
    if (setjmp(png_jmpbuf(out.png))) {
      fail(error, "libpng failed encoding " + path);
      return false;
    }
    png_set_write_fn(out.png, &encoded, appendBytes, flushNothing);
    png_set_IHDR(out.png, out.info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out.png, out.info);
    png_write_image(out.png, rows.data());
    png_write_end(out.png, nullptr);
  }
  // A screenshot is made to be shared: readable by others, unlike the private default.
  return FileSystem::system().replaceFile(path, encoded, error, 0644);
}

}  // namespace stage
