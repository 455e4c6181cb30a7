// One value per type, stored once and read-only afterwards.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace shell {

// Not locked: values are stored on the main thread before any page call is
// taken, and only read after that.
class ManagedState {
 public:
  // Returns false (and keeps the first value) when a value of T is stored.
  template <typename T>
  bool put(T value) {
    return values_.try_emplace(typeid(T), std::make_shared<const T>(std::move(value))).second;
  }

  template <typename T>
  const T* get() const {
    auto found = values_.find(typeid(T));
    return found == values_.end() ? nullptr : static_cast<const T*>(found->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<const void>> values_;
};

}  // namespace shell
