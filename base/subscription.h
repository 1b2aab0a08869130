#pragma once
// The core's one way to tell others that something happened: the document's
// parts, the program's state and the serial ports notify through a HandlerList
// (Qt code uses signals instead). A listener holds the Subscription it got;
// dropping it unregisters the listener. Either side may go first: a
// Subscription that outlives its list does nothing when dropped.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace corvane {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Cancel(); }

  void Cancel() {
    if (cancel_) std::exchange(cancel_, nullptr)();
  }

 private:
  std::function<void()> cancel_;
};

// Handlers called with Args, registered as functions. A handler removed during a
// round (by itself or by an earlier handler) is not called in that round.
template <class... Args>
class HandlerList {
 public:
  using Handler = std::function<void(Args...)>;

  [[nodiscard]] Subscription Add(Handler handler) {
    auto entry = std::make_shared<Handler>(std::move(handler));
    entries_->push_back(entry);
    std::weak_ptr<std::vector<std::shared_ptr<Handler>>> weak = entries_;
    return Subscription([weak, target = entry.get()] {
      if (auto entries = weak.lock()) {
        std::erase_if(*entries, [target](const auto& e) { return e.get() == target; });
      }
    });
  }

  void Notify(Args... args) const {
    const auto round = *entries_;  // handlers may subscribe or unsubscribe meanwhile
    for (const auto& entry : round) {
      if (std::find(entries_->begin(), entries_->end(), entry) != entries_->end()) {
        (*entry)(args...);
      }
    }
  }

  bool Empty() const { return entries_->empty(); }

 private:
  std::shared_ptr<std::vector<std::shared_ptr<Handler>>> entries_ =
      std::make_shared<std::vector<std::shared_ptr<Handler>>>();
};

}  // namespace corvane
