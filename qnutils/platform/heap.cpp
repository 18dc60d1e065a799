/*
 * Hands out zero-filled blocks and counts the bytes and blocks outstanding. FreeMem must be given
 * the size GetMem was asked for, or bytesInUse drifts.
 */
#include "platform/heap.h"

#include <new>

namespace qn {

uint8_t* Heap::GetMem(std::size_t size) {
  if (refuse && refuse(size)) return nullptr;
  auto* block = new (std::nothrow) uint8_t[size]();
  if (block) {
    inUse_ += size;
    ++blocks_;
  }
  return block;
}

void Heap::FreeMem(uint8_t* block, std::size_t size) {
  if (!block) return;
  delete[] block;
  inUse_ -= size;
  --blocks_;
}

}  // namespace qn
