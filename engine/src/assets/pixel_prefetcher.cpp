/*
 * Decodes pictures ahead of use on one worker thread. prefetch reads the file on the calling
 * thread and queues a job that the texture also holds; run takes jobs in order and decodes them.
 * The mutex guards the queue and the stopping flag.
 */
#include "stage/pixel_prefetcher.h"

#include <system_error>
#include <utility>

#include "stage/file_utils.h"
#include "stage/log.h"
#include "texture_prefetch.h"

namespace stage {

PixelPrefetcher::PixelPrefetcher() {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error& e) {
    logTagged(LogLevel::Warning, "", "pictures decode when drawn: no thread to decode them ahead: %s",
              e.what());
  }
}

// Emptying the queue under the lock leaves the worker at most the job it has already taken, so
// join waits for no more than that one.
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
  // Without a worker nothing would ever take the job, so it is declined here.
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
      // The wait ends with an empty queue only when stopping.
      if (queue_.empty()) return;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    // Run outside the lock, so prefetch can queue more meanwhile.
    next->decode();
  }
}

}  // namespace stage
