#pragma once

#include "base/shell_opener.h"

namespace floravin {

// Opens web addresses and files with the desktop's default programs (xdg-open and the like).
class QtShellOpener final : public ShellOpener {
 public:
  // parameters and showMode are taken for the interface's sake: the desktop's open service
  // takes no arguments and always shows what it opens normally.
  bool OpenWithShell(const std::string& target, const std::string& parameters = {},
                     int showMode = 0) override;
};

}  // namespace floravin
