// What a texture and the prefetcher's thread share for one picture (stage/pixel_prefetcher.h).
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "stage/image.h"
#include "stage/texture.h"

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

}  // namespace stage
