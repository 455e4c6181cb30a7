#include "app/conversion_progress.h"

#include <nlohmann/json.hpp>

#include "app/page_contract.h"

namespace app {

std::shared_ptr<ConversionProgress> ConversionProgress::create(shell::App& app, std::string path,
                                                               std::optional<std::uint64_t> size) {
  return std::shared_ptr<ConversionProgress>(new ConversionProgress(app, std::move(path), size));
}

void ConversionProgress::read(std::uint64_t bytes) {
  latest_.store(bytes);
  waiting_for_writer_.store(false);
  post();
}

void ConversionProgress::waiting_for_writer() {
  waiting_for_writer_.store(true);
  post();
}

void ConversionProgress::post() {
  std::chrono::milliseconds delay{0};
  {
    const std::lock_guard lock(mutex_);
    if (posted_) return;  // the event on its way takes the latest count
    posted_ = true;
    if (last_sent_) {
      const auto since = std::chrono::steady_clock::now() - *last_sent_;
      if (since < kInterval) {
        delay = std::chrono::ceil<std::chrono::milliseconds>(kInterval - since);
      }
    }
  }
  app_.post([self = shared_from_this()] { self->send(); }, delay);
}

void ConversionProgress::send() {
  {
    const std::lock_guard lock(mutex_);
    posted_ = false;
    last_sent_ = std::chrono::steady_clock::now();
  }
  if (finished_.load()) return;
  (void)app_.emit(page::event::ConversionProgress,
                  payload(latest_.load(), waiting_for_writer_.load()));
}

std::string ConversionProgress::payload(std::uint64_t bytes, bool waiting_for_writer) const {
  nlohmann::json event = nlohmann::json::object();
  event[page::progress_key::Path] = path_;
  event[page::progress_key::Read] = bytes;
  event[page::progress_key::Size] = size_ ? nlohmann::json(*size_) : nlohmann::json(nullptr);
  event[page::progress_key::WaitingForWriter] = waiting_for_writer;
  // A path that is not UTF-8 is sent with its bytes replaced, never refused.
  return event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace app
