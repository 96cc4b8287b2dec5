#pragma once

namespace pc {

class Machine;

// DOS file services and the drive mapping.
class DosFiles {
  public:
    explicit DosFiles(Machine& m) : m_(m) {}

  private:
    [[maybe_unused]] Machine& m_;
};

} // namespace pc
