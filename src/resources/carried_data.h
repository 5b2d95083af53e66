#pragma once

#include <string_view>

// Data files compiled into the program.
namespace floravin {

// The plant table: 255 lines separated by CR LF, each "<key>=" and 14 fields separated by "|".
std::string_view CarriedPlantTable();

}  // namespace floravin
