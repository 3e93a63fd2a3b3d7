// The heap's allocation: a bump pointer over the fixed range, rounded to paragraphs.
// Blocks are never freed; the machine's next power-on starts the heap afresh.
#include "platform/pc/runtime/heap.h"

namespace pc {

void* Heap::Allocate(uint16_t size) {
  if (size > bytes_free()) return nullptr;
  uint8_t* block = ram_.data() + top_;
  const uint32_t rounded = (size + HeapGranularity - 1) / HeapGranularity * HeapGranularity;
  // The last block may end inside the final paragraph's rounding: HeapEnd is a paragraph
  // boundary, so the rounded size never carries the top past it.
  top_ += rounded;
  return block;
}

}  // namespace pc
