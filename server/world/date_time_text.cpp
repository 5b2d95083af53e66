/*
 * Splits Unix seconds into local calendar fields and prints them into a fixed buffer; a four-digit
 * year needs 19 characters and the terminator, well within 32.
 */
#include "server/world/date_time_text.h"

#include <chrono>
#include <cstdio>

#include "base/clock.h"

namespace floravin::server {

std::string LocalDateTimeText(std::int64_t unixSeconds) {
  const LocalTime t = ToLocalTime(Clock::TimePoint{std::chrono::seconds(unixSeconds)});
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace floravin::server
