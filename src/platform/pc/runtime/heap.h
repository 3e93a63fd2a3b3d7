// The run-time's heap: blocks handed out upwards from a fixed range of the emulated
// conventional memory and never given back, so every block has a real-mode address.
#pragma once

#include <cstdint>
#include <span>

namespace pc {

// The range sits where a DOS program's heap would: above the first 128 KiB (interrupt vectors,
// BIOS data, DOS and the program's own image) and below 9000:0000, under the area some BIOSes
// take at the top of conventional memory. 448 KiB in all.
constexpr uint32_t HeapStart = 0x20000;  // 2000:0000
constexpr uint32_t HeapEnd = 0x90000;    // 9000:0000, first byte outside the heap
// Blocks start on paragraphs, so a block's normalised far address has offset 0.
constexpr uint32_t HeapGranularity = 16;

class Heap {
 public:
  // `ram` is the machine's conventional memory, which must hold [HeapStart, HeapEnd).
  explicit Heap(std::span<uint8_t> ram) : ram_(ram) {}

  // A block of `size` bytes, or nullptr when the rest of the heap is too small. A block of
  // size 0 takes no room and is a valid pointer to the heap's current top.
  void* Allocate(uint16_t size);

  uint32_t bytes_free() const { return HeapEnd - top_; }
  void Reset() { top_ = HeapStart; }

 private:
  std::span<uint8_t> ram_;
  uint32_t top_ = HeapStart;  // linear address of the next block
};

}  // namespace pc
