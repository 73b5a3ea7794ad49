#include "image/BlockRecycler.h"

#include <new>

namespace zolvex {

BlockRecycler::~BlockRecycler() {
  for (auto& [bytes, blocks] : kept_) {
    for (std::uint8_t* block : blocks) ::operator delete(block);
  }
}

BlockRecycler& BlockRecycler::Shared() {
  // Never destroyed: pictures held by static objects may be freed after it would be.
  static BlockRecycler* shared = new BlockRecycler;
  return *shared;
}

std::uint8_t* BlockRecycler::Take(std::size_t bytes) {
  if (bytes >= kSmallest) {
    std::lock_guard lock(mutex_);
    auto found = kept_.find(bytes);
    if (found != kept_.end() && !found->second.empty()) {
      std::uint8_t* block = found->second.back();
      found->second.pop_back();
      keptBytes_ -= bytes;
      return block;
    }
  }
  return static_cast<std::uint8_t*>(::operator new(bytes));
}

void BlockRecycler::Give(std::uint8_t* block, std::size_t bytes) {
  if (!block) return;
  if (bytes >= kSmallest) {
    std::lock_guard lock(mutex_);
    if (keptBytes_ + bytes <= kMostKeptBytes) {
      kept_[bytes].push_back(block);
      keptBytes_ += bytes;
      return;
    }
  }
  ::operator delete(block);
}

std::size_t BlockRecycler::KeptBytes() const {
  std::lock_guard lock(mutex_);
  return keptBytes_;
}

}  // namespace zolvex
