#pragma once

#include "window/control_layout.h"

namespace floravin {

// The login window as it is first built. Built once; read-only.
const WindowLayout& LoginWindowLayout();

}  // namespace floravin
