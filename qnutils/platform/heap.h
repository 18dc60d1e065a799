// The program's heap for screen blocks and list items. A failed allocation returns
// nullptr instead of ending the program; tests make allocations fail through `refuse`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qn {

class Heap {
 public:
  // Test seam: return true to make this allocation of `size` bytes fail.
  std::function<bool(std::size_t size)> refuse;

  uint8_t* GetMem(std::size_t size);
  void FreeMem(uint8_t* block, std::size_t size);

  std::size_t bytesInUse() const { return inUse_; }
  std::size_t blocksInUse() const { return blocks_; }

 private:
  std::size_t inUse_ = 0;
  std::size_t blocks_ = 0;
};

}  // namespace qn
