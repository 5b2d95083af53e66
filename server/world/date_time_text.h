#pragma once

#include <cstdint>
#include <string>

// Moments as the game's answers write them.
namespace floravin::server {

// "YYYY-MM-DD HH:MM:SS", zero-padded, in the server process's local time (its TZ).
std::string LocalDateTimeText(std::int64_t unixSeconds);

}  // namespace floravin::server
