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
  void Note(std::string_view kind);
  // Formats the kind only when it may be said, so a program that pokes an unmodelled port in
  // a loop costs a set look-up, not a string, each time. `number` is shown in hexadecimal.
  void Note(std::string_view what, uint32_t number, std::string_view after = {});

  bool seen(std::string_view kind) const { return seen_.find(kind) != seen_.end(); }

 private:
  std::ostream* output_;
  std::set<std::string, std::less<>> seen_;
};

}  // namespace pc
