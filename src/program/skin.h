#pragma once

#include <string>
#include <string_view>

// The skin file SkinH.She: the look of every window, as a Qt style sheet with named colours.
//
//   .SHE 1                      first line: the mark of a skin file and its version
//   ; a comment
//   @rose = #c2185b             names for colours (or any text) used below as @rose
//   ---                         the style sheet follows
//   QPushButton { color: @rose; }
//
// A name is letters, digits, "_" and "-". The sheet must not use a name that is not
// defined. The file is UTF-8.
namespace floravin {

struct SkinSheet {
  std::string styleSheet;  // the sheet with every name replaced; empty when problem is set
  std::string problem;     // why the file cannot be used; empty when it can
};

SkinSheet ReadSkin(std::string_view fileBytes);

}  // namespace floravin
