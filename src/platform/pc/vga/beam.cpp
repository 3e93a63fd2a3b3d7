// The beam: the frame of a retrace is composed during the display period after it, each row
// when the beam reaches it, so a change to what is on screen shows only below the beam.
#include <algorithm>

#include "platform/pc/unmodelled.h"
#include "platform/pc/vga/vga.h"

namespace pc::vga {

bool Vga::AnyObserverWants(uint64_t number) const {
  return std::any_of(observers_.begin(), observers_.end(), [number](const FrameObserver* observer) {
    return observer->WantsFrame(number);
  });
}

// Line 0 of the retrace's display period: the frame takes its layout and the DAC's colours
// now, and the beam composes it only if some observer wants it.
void Vga::StartDisplay() {
  const Picoseconds now = clock_.now();
  scheduler_.Schedule(now + timing_.display_lines * timing_.line_ps, *this, DisplayEnd);
  display_start_ps_ = now;
  display_under_way_ = true;
  beam_rows_ = 0;
  NoteUnmodelledScanout();
  beam_on_ = AnyObserverWants(retrace_count_);
  if (!beam_on_) return;
  StartFrame(frame_);
  frame_.number = retrace_count_;
  colours_mark_ = ColoursMark();
  row_ps_ = LinesPerFrameRow(frame_) * timing_.line_ps;
  WatchRowsAhead();
}

// The rows whose first scan line has begun are composed from the state they were shown with,
// before whatever is about to change it.
void Vga::CatchUpBeam() {
  if (!beam_on_) return;
  const Picoseconds since = clock_.now() - display_start_ps_;
  const uint32_t begun =
      static_cast<uint32_t>(std::min<Picoseconds>((since + row_ps_ - 1) / row_ps_, frame_.height));
  if (begun <= beam_rows_) return;
  ComposeBeamRows(begun);
  WatchRowsAhead();
}

// The frame's rows from the beam's next one to `to` - 1, with the colours they are shown with.
void Vga::ComposeBeamRows(uint32_t to) {
  if (beam_rows_ >= to) return;
  TakeColoursAt(beam_rows_);
  ComposeRows(frame_, beam_rows_, to);
  beam_rows_ = to;
}

// What the colours the rows are shown with come from: the DAC's writes so far and the
// screen-off bit. The same mark, the same colours.
uint64_t Vga::ColoursMark() const {
  return uint64_t{dac_writes_} << 1 | (sequencer.screen_off() ? 1u : 0u);
}

// Row `row` and those after it show the colours of now. Only after a DAC write or a screen-off
// change are they looked at; a frame whose colours stay pays one comparison of two numbers a
// catch-up, and a write of the colours an entry already had starts no new palette.
void Vga::TakeColoursAt(uint32_t row) {
  const uint64_t mark = ColoursMark();
  if (mark == colours_mark_) [[likely]]
    return;
  colours_mark_ = mark;
  Palette now;
  ShownColours(now);
  const Palette& last =
      frame_.palette_changes.empty() ? frame_.palette : frame_.palette_changes.back().colours;
  if (now == last) return;
  frame_.palette_changes.push_back(PaletteChange{row, now});
}

// The addresses the rows still to come read: a graphics row reads a row pitch on from the one
// above, as many addresses as its pixels and panning take; the text screen reads cells and
// fonts all over the planes. Four addresses more, for chain 4's and odd/even's rounding.
void Vga::WatchRowsAhead() {
  if (!beam_on_ || beam_rows_ >= frame_.height) {
    watch_size_ = 0;
    return;
  }
  if (frame_.text) {
    watch_start_ = 0;
    watch_size_ = PlaneSize;
    return;
  }
  const uint32_t shift = crtc.double_word() ? 2 : crtc.byte_mode() ? 0 : 1;
  const uint64_t pitch = crtc.offset() * 2u;
  const uint64_t addresses_per_row = (frame_.width + 3u) / 4 + 1;  // one more for panning
  const uint64_t span =
      (((frame_.height - 1u - beam_rows_) * pitch + addresses_per_row) << shift) + 4;
  watch_start_ = static_cast<uint32_t>((latched_start_address_ + beam_rows_ * pitch) << shift) &
                 (PlaneSize - 1);
  watch_size_ = static_cast<uint32_t>(std::min<uint64_t>(span, PlaneSize));
}

// The display period's end, or a mode set's: the rows the beam has not reached yet are
// composed as the registers stand, and the frame goes to the observers that want it (one
// that had not asked at the period's start gets it composed whole now).
void Vga::EndDisplay() {
  const bool composed = beam_on_;
  if (beam_on_) ComposeBeamRows(frame_.height);
  frame_pending_ = display_under_way_ = beam_on_ = false;
  watch_size_ = 0;
  bool ready = composed;
  for (size_t i = 0; i < observers_.size(); ++i) {
    FrameObserver* observer = observers_[i];
    if (!observer->WantsFrame(retrace_count_)) continue;
    if (!ready) {
      Compose(frame_);
      frame_.number = retrace_count_;
      ready = true;
    }
    observer->OnFrame(frame_);
  }
}

// What the scan-out leaves out, said as a display period begins that would show it.
void Vga::NoteUnmodelledScanout() {
  const bool text = LayoutNow().text;
  if (crtc.line_compare() < timing_.display_lines)
    unmodelled_.Note("CRTC line compare (18h) inside the display period: no split screen");
  if (crtc.regs[crtc::PresetRowScan] != 0)
    unmodelled_.Note("CRTC preset row scan (08h) other than 0: not applied");
  // In text mode with 9-dot characters 8 is the panning of no shift, 0-7 shift by 1-8 dots.
  const uint8_t no_shift = sequencer.eight_dot_characters() ? 0 : 8;
  if (text && attribute.pel_panning() != no_shift && attribute.pel_panning() < 8)
    unmodelled_.Note("Attribute pel panning (13h) in text mode: not applied");
}

}  // namespace pc::vga
