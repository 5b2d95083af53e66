#pragma once

#include <string>

namespace floravin {

// Hands a web address or a file to the desktop to open with its default program.
class ShellOpener {
 public:
  virtual ~ShellOpener() = default;
  // showMode: 1 hidden, 2 minimised without activation, anything else shown normally; a
  // desktop that cannot honour it opens the target normally. parameters go to a program
  // target where the desktop can pass them. False when the target could not be opened.
  virtual bool OpenWithShell(const std::string& target, const std::string& parameters = {},
                             int showMode = 0) = 0;
};

}  // namespace floravin
