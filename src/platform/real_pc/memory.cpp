// The memory routines the compiler may call on its own (block copies and clears): string
// instructions on the program's one segment, which DS and ES both name in a .COM.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  void* d = destination;
  asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  void* d = destination;
  asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return destination;
}

// Overlapping copies go backwards when the destination lies above the source.
void* memmove(void* destination, const void* source, size_t count) {
  if (destination <= source || static_cast<const char*>(source) + count <= destination)
    return memcpy(destination, source, count);
  void* d = static_cast<char*>(destination) + count - 1;
  const void* s = static_cast<const char*>(source) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
  return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
