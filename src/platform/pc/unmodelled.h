// What the machine does not model, said once per kind: a port, register, BIOS function or
// interrupt that a program touches and the emulated PC has no behaviour for.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <string_view>

namespace pc {

// The machine's notices of what it does not model. Quiet unless given an output (kaax
// --trace-unmodelled); each kind is said once, the first time, however often it comes again.
class UnmodelledNotices {
 public:
  explicit UnmodelledNotices(std::ostream* output = nullptr) : output_(output) {}

  // `kind` names what was touched, as a reader of the card's or the BIOS's manual would look
  // it up: "port 61h written", "INT 10h AH=0Bh", "CRTC register 19h written".
  // Cold, both: a notice is the rare way out of a register or port switch, and the compiler
  // is to keep the modelled ways through it as they were.
  [[gnu::cold]] void Note(std::string_view kind);
  // The kind from its parts, "what number after", so a program that pokes an unmodelled port
  // in a loop costs a set look-up, not a new string, each time. `number` is shown in
  // hexadecimal as the manuals write it: two digits at least ("07h", "3C3h", "1A00h").
  [[gnu::cold]] void Note(std::string_view what, uint32_t number, std::string_view after = {});

  bool seen(std::string_view kind) const { return seen_.find(kind) != seen_.end(); }

 private:
  std::ostream* output_;
  std::set<std::string, std::less<>> seen_;
  std::string kind_;  // the last kind built from parts, its room kept for the next
};

}  // namespace pc
