/// Decoding pictures ahead of their first draw, on a thread of its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "stage/texture.h"

namespace stage {

/// A thread that decodes pictures before they are first drawn: `prefetch` reads a file-backed
/// texture's file and queues it, and the texture's next `readPixels` takes the decoded pixels,
/// waiting if the thread has not got to them yet, instead of decoding there. A renderer that
/// cannot draw yet (its context is still being made) has the pictures of its first frame
/// decoded meanwhile. The pixels stay in memory until that read: prefetch only what is about to
/// be drawn. Start it early: a thread started while another is loading a large library (Mesa's
/// driver) waits for that load to end. Game thread only (`prefetch` and the destructor).
class PixelPrefetcher {
 public:
  /// Starts the thread; a prefetcher without one (the system refused it, logged) queues nothing.
  PixelPrefetcher();
  /// Lets the picture being decoded finish and joins the thread; textures whose pictures it had
  /// not started decode their files themselves when read.
  ~PixelPrefetcher();
  PixelPrefetcher(const PixelPrefetcher&) = delete;
  PixelPrefetcher& operator=(const PixelPrefetcher&) = delete;

  /// Reads `texture`'s file now and queues its decoding, into premultiplied pixels when
  /// `premultiplied` (what a renderer uploads: `Image::premultiplied`). Nothing happens for a
  /// texture made from memory, one whose prefetch waits already, or a file that cannot be read
  /// (the read logs it, and `readPixels` decodes as usual). False when nothing was queued.
  bool prefetch(const Texture& texture, bool premultiplied);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Texture::Prefetch>> queue_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is in place
};

}  // namespace stage
