// The DAC (3C6h-3C9h): 256 colour registers of 6-bit red, green and blue, loaded and read
// three components at a time through auto-incrementing indices, and the pel mask.
#include "platform/pc/vga/vga.h"

namespace pc::vga {

namespace {
constexpr uint8_t ComponentBits = 0x3F;
constexpr uint8_t StateWriting = 0x00;
constexpr uint8_t StateReading = 0x03;
}  // namespace

uint8_t Dac::ReadState() const { return reading ? StateReading : StateWriting; }

void Dac::SetReadIndex(uint8_t value) {
  read_index = value;
  component = 0;
  reading = true;
}

void Dac::SetWriteIndex(uint8_t value) {
  write_index = value;
  component = 0;
  reading = false;
}

uint8_t Dac::ReadData() {
  const DacColour& colour = colours[read_index];
  const uint8_t value = component == 0 ? colour.red : component == 1 ? colour.green : colour.blue;
  if (++component == 3) {
    component = 0;
    ++read_index;  // wraps from 255 to 0
  }
  return value;
}

// The entry changes when its third component arrives, as on the card.
void Dac::WriteData(uint8_t value) {
  pending[component] = value & ComponentBits;
  if (++component == 3) {
    colours[write_index] = DacColour{pending[0], pending[1], pending[2]};
    component = 0;
    ++write_index;
  }
}

}  // namespace pc::vga
