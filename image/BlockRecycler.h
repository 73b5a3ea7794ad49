#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zolvex {

// Keeps freed picture blocks of the sizes in use for the next picture of the same size.
// Decoded tiles come and go by the thousand, all of one size; a block fresh from the
// system costs a page fault for every page its first writer touches, which on some
// machines takes longer than decoding into it. Blocks below kSmallest go straight to the
// allocator; at most kMostKeptBytes are kept, and blocks beyond that are freed at once.
class BlockRecycler {
 public:
  static constexpr std::size_t kSmallest = 64 * 1024;
  static constexpr std::size_t kMostKeptBytes = 24 * 1024 * 1024;

  BlockRecycler() = default;
  ~BlockRecycler();
  BlockRecycler(const BlockRecycler&) = delete;
  BlockRecycler& operator=(const BlockRecycler&) = delete;

  // The one the pictures of this process share.
  static BlockRecycler& Shared();

  // A block of bytes bytes, its contents undefined; throws std::bad_alloc like new.
  std::uint8_t* Take(std::size_t bytes);
  // Gives back a block that Take returned for the same size.
  void Give(std::uint8_t* block, std::size_t bytes);
  std::size_t KeptBytes() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::size_t, std::vector<std::uint8_t*>> kept_;  // by size
  std::size_t keptBytes_ = 0;
};

}  // namespace zolvex
