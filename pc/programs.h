#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Machine;

using ProgramEntry = std::function<void(Machine&)>;

// The programs DOS can load on this machine (EXEC): what the apps put on
// its disk. A program is found by its file name alone, in any case, with or
// without the extension .EXE or .COM; a drive or folder in front of it is
// not looked at.
class ProgramTable {
  public:
    void add(std::string_view name, ProgramEntry entry);
    const ProgramEntry* find(std::string_view dos_name) const;
    bool empty() const { return programs_.empty(); }

  private:
    struct Program {
        std::string name; // upper case, no extension
        ProgramEntry entry;
    };
    std::vector<Program> programs_;
};

// The name a DOS path gives a loadable program: its last component in upper
// case without .EXE or .COM; empty when the extension is another one.
std::string program_base_name(std::string_view dos_name);

} // namespace pc
