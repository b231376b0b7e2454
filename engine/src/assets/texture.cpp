#include "stage/texture.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "stage/file_utils.h"
#include "stage/log.h"

namespace stage {

// One picture on its way through the prefetcher: the file's bytes, then its pixels. Shared by
// the texture that waits for it and the prefetcher's thread; everything after construction is
// under the mutex.
class Texture::Prefetch {
 public:
  Prefetch(std::vector<uint8_t> bytes, const std::string& label, bool premultiplied)
      : bytes_(std::move(bytes)), label_(label), premultiplied_(premultiplied) {}

  // The prefetcher's thread: decodes unless the texture went or the prefetcher stops.
  void decode() {
    std::vector<uint8_t> bytes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (state_ != State::Queued) return;
      state_ = State::Decoding;
      bytes.swap(bytes_);
    }
    Image image = Image::decodePng(bytes.data(), bytes.size(), label_);
    bytes = std::vector<uint8_t>();
    if (premultiplied_ && image.ok()) {
      premultiplyAlpha(image.pixels.data(), image.pixels.size() / 4, image.pixels.data());
      image.premultiplied = true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    image_ = std::move(image);
    state_ = State::Decoded;
    done_.notify_all();
  }

  // Nobody will take it (its texture went) or nobody will decode it (the prefetcher stopped):
  // a queued picture is not decoded.
  void drop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::Queued) return;
    state_ = State::Dropped;
    std::vector<uint8_t>().swap(bytes_);
    done_.notify_all();
  }

  // The texture's read: the decoded image once the thread is done with it; false when it was
  // dropped, and the caller decodes the file itself.
  bool take(Image& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return state_ == State::Decoded || state_ == State::Dropped; });
    if (state_ == State::Dropped) return false;
    out = std::move(image_);
    return true;
  }

 private:
  enum class State { Queued, Decoding, Decoded, Dropped };
  std::mutex mutex_;
  std::condition_variable done_;
  State state_ = State::Queued;
  std::vector<uint8_t> bytes_;
  const std::string label_;
  const bool premultiplied_;
  Image image_;
};

PixelPrefetcher::PixelPrefetcher() {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error& e) {
    logTagged(LogLevel::Warning, "", "pictures decode when drawn: no thread to decode them ahead: %s",
              e.what());
  }
}

PixelPrefetcher::~PixelPrefetcher() {
  std::deque<std::shared_ptr<Texture::Prefetch>> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    left.swap(queue_);
  }
  wake_.notify_all();
  for (const auto& prefetch : left) prefetch->drop();
  if (thread_.joinable()) thread_.join();
}

bool PixelPrefetcher::prefetch(const Texture& texture, bool premultiplied) {
  if (!thread_.joinable() || !texture.isFileBacked() || texture.prefetch_) return false;
  std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(texture.getPath());
  if (bytes.empty()) return false;
  auto prefetch = std::make_shared<Texture::Prefetch>(std::move(bytes), texture.getPath(), premultiplied);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(prefetch);
  }
  wake_.notify_one();
  texture.prefetch_ = std::move(prefetch);
  return true;
}

void PixelPrefetcher::run() {
  for (;;) {
    std::shared_ptr<Texture::Prefetch> next;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    next->decode();
  }
}

namespace {

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Texture* Texture::createWithImage(Image image, const std::string& name, float contentScale) {
  if (!image.ok()) return nullptr;
  Texture* texture = make<Texture>();
  texture->width_ = image.width;
  texture->height_ = image.height;
  texture->contentScale_ = contentScale > 0 ? contentScale : 1.0f;
  texture->pixels_ = std::move(image.pixels);
  texture->path_ = name;
  return texture;
}

Texture* Texture::createWithFile(const std::string& path, int width, int height, float contentScale) {
  if (width <= 0 || height <= 0) return nullptr;
  Texture* texture = make<Texture>();
  texture->width_ = width;
  texture->height_ = height;
  texture->contentScale_ = contentScale > 0 ? contentScale : 1.0f;
  texture->fileBacked_ = true;
  texture->path_ = path;
  return texture;
}

Texture::~Texture() {
  if (prefetch_) prefetch_->drop();
}

Size Texture::getContentSizeInPixels() const { return Size(float(width_), float(height_)); }

Size Texture::getContentSize() const {
  return Size(float(width_) / contentScale_, float(height_) / contentScale_);
}

Image Texture::readPixels() const {
  if (!fileBacked_) {
    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels = pixels_;
    return image;
  }
  Image image;
  const bool prefetched = prefetch_ && prefetch_->take(image);
  prefetch_.reset();
  if (!prefetched) image = Image::loadPng(path_);
  if (image.ok() && (image.width != width_ || image.height != height_)) {
    image = Image();
    image.error = path_ + ": the file changed size since it was loaded";
  }
  return image;
}

void Texture::updatePixels(const PixelRect& area, const uint8_t* rgba) {
  if (fileBacked_ || area.empty() || area.x < 0 || area.y < 0 || area.x + area.width > width_ ||
      area.y + area.height > height_ || !rgba) {
    STAGE_ASSERT(false, "Texture::updatePixels outside a texture made from memory");
    return;
  }
  const size_t rowBytes = size_t(area.width) * 4;
  for (int row = 0; row < area.height; ++row) {
    std::memcpy(&pixels_[(size_t(area.y + row) * width_ + area.x) * 4], rgba + row * rowBytes, rowBytes);
  }
  ++revision_;
  if (changes_.size() == kChangesKept) {
    // The two oldest become one: it covers both, with the later revision.
    changes_[1].area = unite(changes_[0].area, changes_[1].area);
    changes_.erase(changes_.begin());
  }
  changes_.push_back({revision_, area});
}

PixelRect Texture::changedSince(uint64_t since) const {
  PixelRect out;
  for (auto it = changes_.rbegin(); it != changes_.rend() && it->revision > since; ++it)
    out = unite(out, it->area);
  return out;
}

}  // namespace stage
