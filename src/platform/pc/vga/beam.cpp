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
  beam_on_ = AnyObserverWants(retrace_count_);
  if (!beam_on_) return;
  StartFrame(frame_);
  frame_.number = retrace_count_;
  row_ps_ = LinesPerFrameRow(frame_) * timing_.line_ps;
  NoteUnmodelledScanout();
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
  ComposeRows(frame_, beam_rows_, begun);
  beam_rows_ = begun;
  WatchRowsAhead();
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
  if (beam_on_) ComposeRows(frame_, beam_rows_, frame_.height);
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

// What the scan-out leaves out, said when a frame would show it.
void Vga::NoteUnmodelledScanout() {
  if (crtc.line_compare() < timing_.display_lines)
    unmodelled_.Note("CRTC line compare (18h) inside the display period: no split screen");
  if (crtc.regs[crtc::PresetRowScan] != 0)
    unmodelled_.Note("CRTC preset row scan (08h) other than 0: not applied");
  if (frame_.text && attribute.pel_panning() != 0)
    unmodelled_.Note("Attribute pel panning (13h) in text mode: not applied");
}

}  // namespace pc::vga
