// The contract between the intro and the machine it runs on: ports, real-mode memory, software
// interrupts and the DOS run-time services. The intro includes this and nothing of the machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// ---- Registers and far pointers -----------------------------------------------------------

// The register record of the interrupt call: the first nine fields are loaded into the CPU as
// they stand, the interrupt runs, then all ten hold what the handler left.
struct Registers {
  uint16_t ax, bx, cx, dx, bp, si, di, ds, es, flags;

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx); }
  uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  uint8_t dl() const { return static_cast<uint8_t>(dx); }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
};

constexpr uint16_t CarryFlag = 0x0001;  // Flags bit 0: set by a service that failed
constexpr uint16_t ZeroFlag = 0x0040;   // Flags bit 6: INT 16h AH=01h sets it when no key waits

// A real-mode address. The null far pointer has segment 0 and offset 0.
struct FarPtr {
  uint16_t offset;
  uint16_t segment;
};

// ---- Ports --------------------------------------------------------------------------------

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);
// Low byte to port, then high byte to port + 1: the one-instruction index-and-data write.
void OutPortWord(uint16_t port, uint16_t value);

// ---- Memory at segment:offset -------------------------------------------------------------
// Linear address = segment * 16 + offset; a word's second byte is at offset + 1 taken to 16
// bits, so a word at offset FFFFh wraps inside its segment. A000:0000-FFFF is the VGA window.

uint8_t PeekByte(uint16_t segment, uint16_t offset);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
// One read-modify-write that the keyboard interrupt cannot split (a single OR or AND on memory).
void OrByte(uint16_t segment, uint16_t offset, uint8_t bits);
void AndByte(uint16_t segment, uint16_t offset, uint8_t bits);
// Moves `count` bytes one at a time, lowest offset first, each read before it is written: the
// accesses of a PeekByte-PokeByte loop, each offset wrapping inside its segment, so in the VGA
// window in write mode 1 every byte moves the four latches. One string move on a real PC.
void MoveBytes(uint16_t source_segment, uint16_t source_offset, uint16_t destination_segment,
               uint16_t destination_offset, uint16_t count);

// ---- Software interrupts ------------------------------------------------------------------

void Interrupt(uint8_t number, Registers& regs);

// The real-mode address of memory the program owns and hands to the BIOS (ES:DX and the like).
// Heap blocks from Allocate always have one; on the host, other memory has none and asking for
// it ends the program with run-time error 204 (invalid pointer).
FarPtr FarAddressOf(const void* data);

// ---- DOS run-time services ----------------------------------------------------------------

// A length byte followed by up to Capacity characters of code page 437.
template <uint8_t Capacity>
struct ShortString {
  uint8_t length;
  char text[Capacity];
};

// Text console (the BIOS's text screen, not DOS's standard output: no redirection).
void ClearScreen();                                // blank the screen, cursor top left
void WriteLine(const char* text, uint8_t length);  // at the cursor, then a line break
template <uint8_t Capacity>
void WriteLine(const ShortString<Capacity>& line) {
  WriteLine(line.text, line.length);
}
void TextMode(uint8_t mode);  // 3: 80x25 colour text, default colours

// Keyboard.
bool KeyAvailable();  // a key waits, or the second half of an extended key is pending
char ReadKey();       // waits; an extended key gives 0, then its scan code at the next read

// Time and chance.
void Delay(uint16_t delay_ms);
void SeedRandom();            // from the time of day (or the host's fixed seed)
uint16_t Random(uint16_t n);  // 0 .. n - 1; 0 when n is 0

// Heap blocks, never freed; exhaustion is run-time error 203.
void* Allocate(uint16_t size);

// Files, named relative to the current directory. The opens return an I/O result (0 = opened)
// for the caller to test; every other failure ends the program with a run-time error.
struct File {
  int16_t handle;        // the machine's own number for the open file; -1 when closed
  uint16_t record_size;  // bytes per record of a block file; 1 in the intro
  bool text;             // opened with OpenText
};
constexpr uint16_t IoOk = 0;

uint16_t OpenForBlocks(File& file, const char* name, uint16_t record_size);
void BlockRead(File& file, void* buffer, uint16_t count);  // fewer bytes: error 100
void BlockRead(File& file, void* buffer, uint16_t count, uint16_t& count_read);
void Seek(File& file, uint32_t offset);
uint32_t FileSize(File& file);
uint16_t OpenText(File& file, const char* name);
void ReadLine(File& file, ShortString<255>& line);
bool EndOfFile(File& file);
void Close(File& file);

// What the program says of its own passes: each pass of the frame loop that changes the text
// band's line says so once. A timing check counts those passes apart from the ones that must
// fit their frame; a plain run takes no notice.
void TextChangePass();
// Work the program does in its own memory, which touches nothing of the machine's, counted in
// units that follow its data. A machine that times the program charges its time; a real PC
// takes no notice.
enum class Work : uint8_t {
  PictureBytes,    // the picture's bytes a decoder's block gave, row padding included
  BobImagePixels,  // pixels of a bob image's four blocks, drawn and read back into the masks
  TextLines,       // lines of the scroller file taken into the line table
  TextValues,      // the values of those lines decoded: each character after a line's key
  Count
};
void OwnWork(Work kind, uint32_t units);

// Ending the program. Neither returns; on the host both unwind to the host program.
[[noreturn]] void Exit(uint8_t code);
[[noreturn]] void RunTimeError(uint8_t number);

constexpr uint8_t ErrorDiskRead = 100;             // a block read delivered too little
constexpr uint8_t ErrorFileNotOpen = 103;          // the record names no open file
constexpr uint8_t ErrorFileNotOpenForInput = 104;  // a text service on a block file, or back
constexpr uint8_t ErrorHeapOverflow = 203;         // the heap has no room for a block
constexpr uint8_t ErrorInvalidPointer = 204;       // no real-mode address for that memory

}  // namespace platform
