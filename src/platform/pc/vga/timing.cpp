// The display's time line: line and frame periods from the CRTC and dot clock, input status 1
// with its polling rule, retuning, and the card's events on the machine's scheduler.
#include "platform/pc/vga/vga.h"

#include <algorithm>

namespace pc::vga {

namespace {
constexpr uint64_t DotClockHz[4] = {25'175'000, 28'322'000, 25'175'000, 25'175'000};
constexpr uint32_t CharacterClocksAdded = 5;  // the horizontal total counts from 5 below
constexpr uint32_t LinesAdded = 2;            // the vertical total counts from 2 below
}  // namespace

// The vertical timing the registers give: the line period from the horizontal total, the
// character clock's dots and the dot clock; the frame's lines from the vertical counts.
DisplayTiming Vga::TimingFromRegisters() const {
  const uint64_t dots_per_character = sequencer.eight_dot_characters() ? 8 : 9;
  uint64_t dot_hz = DotClockHz[misc.clock_select()];
  if (sequencer.half_dot_clock()) dot_hz /= 2;
  const uint64_t dots_per_line =
      (crtc.horizontal_total() + CharacterClocksAdded) * dots_per_character;

  DisplayTiming timing{};
  timing.line_ps = (dots_per_line * PicosecondsPerSecond + dot_hz / 2) / dot_hz;
  timing.total_lines = crtc.vertical_total() + LinesAdded;
  timing.display_lines = std::min<uint32_t>(crtc.vertical_display_end() + 1u, timing.total_lines);
  timing.retrace_start_line =
      std::min<uint32_t>(crtc.vertical_retrace_start(), timing.total_lines - 1);
  // The retrace ends at the first later line whose low four bits match the end register.
  uint32_t end = timing.retrace_start_line + 1;
  while ((end & 0x0F) != crtc.vertical_retrace_end()) ++end;
  timing.retrace_end_line = std::min(end, timing.total_lines);
  return timing;
}

void Vga::RestartFrame() {
  timing_ = TimingFromRegisters();
  frame_start_ps_ = clock_.now();
  frame_pending_ = display_under_way_ = beam_on_ = false;
  watch_size_ = 0;
  scheduler_.Cancel(*this);
  scheduler_.Schedule(frame_start_ps_ + timing_.retrace_start_line * timing_.line_ps, *this,
                      RetraceStart);
}

// A timing register written outside a mode set: the counters run on from the line the beam is
// on (line 0 again if the new total leaves it behind) and the events follow the new timing.
void Vga::Retune() {
  const DisplayTiming next = TimingFromRegisters();
  if (next == timing_) return;
  CatchUpBeam();
  const Picoseconds now = clock_.now();
  const Picoseconds into_frame = (now - frame_start_ps_) % timing_.frame_ps();
  uint64_t line = into_frame / timing_.line_ps;
  Picoseconds into_line = std::min(into_frame % timing_.line_ps, next.line_ps - 1);
  if (line >= next.total_lines || line * next.line_ps + into_line > now) line = into_line = 0;
  timing_ = next;
  frame_start_ps_ = now - line * timing_.line_ps - into_line;

  scheduler_.Cancel(*this);
  const Picoseconds retrace_at = frame_start_ps_ + timing_.retrace_start_line * timing_.line_ps;
  scheduler_.Schedule(retrace_at > now ? retrace_at : retrace_at + timing_.frame_ps(), *this,
                      RetraceStart);
  if (!frame_pending_) return;
  if (!display_under_way_) {
    const bool at_line_0 = line == 0 && into_line == 0;
    scheduler_.Schedule(frame_start_ps_ + (at_line_0 ? 0 : timing_.frame_ps()), *this,
                        DisplayStart);
    return;
  }
  display_start_ps_ = frame_start_ps_;
  if (beam_on_) row_ps_ = LinesPerFrameRow(frame_) * timing_.line_ps;
  if (line >= timing_.display_lines) return EndDisplay();
  scheduler_.Schedule(frame_start_ps_ + timing_.display_lines * timing_.line_ps, *this, DisplayEnd);
}

// A frame under way ends at once: what the beam has not shown yet is composed from the
// registers still in force, before a mode set changes them.
void Vga::FinishFrame() {
  if (!frame_pending_) return;
  scheduler_.Cancel(*this, DisplayStart);
  scheduler_.Cancel(*this, DisplayEnd);
  EndDisplay();
}

uint32_t Vga::LineAt(Picoseconds when) const {
  return static_cast<uint32_t>(((when - frame_start_ps_) % timing_.frame_ps()) / timing_.line_ps);
}

// Bit 0 is set outside the display period (horizontal blanking is not modelled), bit 3 during
// the vertical retrace.
uint8_t Vga::StatusAt(Picoseconds when) const {
  const uint32_t line = LineAt(when);
  uint8_t status = 0;
  if (line >= timing_.display_lines) status |= StatusDisplayDisabled;
  if (line >= timing_.retrace_start_line && line < timing_.retrace_end_line)
    status |= StatusVerticalRetrace;
  return status;
}

Picoseconds Vga::NextStatusChange(Picoseconds after) const {
  const uint8_t status = StatusAt(after);
  const Picoseconds frame_base = after - (after - frame_start_ps_) % timing_.frame_ps();
  const uint32_t boundaries[] = {timing_.display_lines, timing_.retrace_start_line,
                                 timing_.retrace_end_line, timing_.total_lines};
  // Two frames always hold the next change; a timing whose status never changes (no retrace,
  // no blanking) gives the frame period, so a poll still moves time on.
  for (Picoseconds base = frame_base; base < frame_base + 2 * timing_.frame_ps();
       base += timing_.frame_ps()) {
    Picoseconds best = ~Picoseconds{0};
    for (uint32_t line : boundaries) {
      const Picoseconds at = base + line * timing_.line_ps;
      if (at > after && at < best && StatusAt(at) != status) best = at;
    }
    if (best != ~Picoseconds{0}) return best;
  }
  return after + timing_.frame_ps();
}

// The program is waiting when it keeps reading the same status at the same clock time. The
// first such repeat still returns that status: on the card a read follows the one before by a
// microsecond or so, far less than the 64 us of a retrace, so a wait that begins right where
// the last one ended sees the state that one saw. From the second repeat on the read is a poll:
// the clock moves to the next change of the status. Any read after the clock moved samples.
// Every read returns the attribute controller's flip-flop to its index state.
uint8_t Vga::InputStatus1() {
  attribute.expecting_index = true;
  Picoseconds now = clock_.now();
  uint8_t status = StatusAt(now);
  if (now == last_status_read_ps_ && status == last_status_) {
    if (++status_repeats_ >= 2) {
      scheduler_.WaitUntil(NextStatusChange(now));
      now = clock_.now();
      status = StatusAt(now);
      status_repeats_ = 0;
    }
  } else {
    status_repeats_ = 0;
  }
  last_status_read_ps_ = now;
  last_status_ = status;
  return status;
}

// The card's events on the machine's scheduler, each scheduling the next: a retrace start the
// next one a frame later and its display period's start; that start the period's end.
// An event's bookkeeping, the next event included, is done before any observer runs, so an
// observer that stops the machine by throwing leaves the display and the queue consistent.
void Vga::RunEvent(uint8_t event) {
  switch (event) {
    case RetraceStart: StartRetrace(); break;
    case DisplayStart: StartDisplay(); break;
    default: EndDisplay(); break;
  }
}

void Vga::StartRetrace() {
  const Picoseconds now = clock_.now();
  scheduler_.Schedule(now + timing_.frame_ps(), *this, RetraceStart);
  if (frame_pending_) {  // a display period that runs into the retrace ends with it
    scheduler_.Cancel(*this, DisplayStart);
    scheduler_.Cancel(*this, DisplayEnd);
    EndDisplay();
  }
  latched_start_address_ = crtc.start_address();
  ++retrace_count_;
  frame_pending_ = true;
  const uint32_t lines_to_display = timing_.total_lines - timing_.retrace_start_line;
  scheduler_.Schedule(now + lines_to_display * timing_.line_ps, *this, DisplayStart);
  for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnRetraceStart(retrace_count_);
}

}  // namespace pc::vga
