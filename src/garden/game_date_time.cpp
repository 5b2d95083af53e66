/*
 * Converts between the game's date-time text and seconds counted from 1970-01-01 00:00:00, by
 * integer calendar arithmetic alone. Parsing moves one position through the text with small
 * readers, checks the ranges and only then converts. Formatting splits the seconds into days and a
 * rest and turns the days back into a date with the reverse of the same arithmetic.
 */
#include "garden/game_date_time.h"

#include <cstdio>

namespace floravin {
namespace {

constexpr std::int64_t kDaySeconds = 86400;

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // The year is taken to begin in March, which puts the leap day at its end: 2024-02-29 counts to
  // year 2023, 2024-03-01 opens year 2024.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted first to round down: year -1
  // belongs to era -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // With March as month 0, the fraction gives the days before the month: April is month 1, and
  // (153 + 2) / 5 = 31, the length of March.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

CivilDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, gives (146096
  // - 100 + 4 - 1) / 365 = 399; a plain division would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months 10 and 11 counted from March are January and February, which belong to the next
  // calendar year; the return adds that year.
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m indexes the table, so callers must have checked that it is 1 to 12.
int DaysInMonth(std::int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads 1 to maxDigits digits at pos (exactly maxDigits when exact).
bool Digits(std::string_view text, std::size_t& pos, std::size_t maxDigits, bool exact,
            int& value) {
  // pos moves even when the read fails, so a caller has to give up then. Digits past maxDigits
  // stay unread and fail the separator check that follows.
  std::size_t n = 0;
  value = 0;
  while (pos < text.size() && n < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  return exact ? n == maxDigits : n > 0;
}

bool Char(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<std::int64_t> ParseGameDateTime(std::string_view text) {
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!Digits(text, pos, 4, true, year) || !Char(text, pos, '-') ||
      !Digits(text, pos, 2, false, month) || !Char(text, pos, '-')) {
    return std::nullopt;
  }
  // With a blank after it the day and the hour may have one digit each. Without one they run
  // together: four digits are DDHH; three are read only when one split alone makes a date
  // ("018" is the 1st at 8, "128" the 12th at 8, but "118" could be the 1st at 18 or the 11th
  // at 8 and is not guessed).
  const std::size_t blank = text.find(' ', pos);
  if (blank != std::string_view::npos) {
    if (!Digits(text, pos, 2, false, day) || pos != blank) return std::nullopt;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (!Digits(text, pos, 2, false, hour)) return std::nullopt;
  } else {
    int run = 0;
    const std::size_t start = pos;
    // The result can be ignored: without digits pos stays at start, and the last branch refuses
    // that length.
    Digits(text, pos, 4, false, run);
    if (month < 1 || month > 12) return std::nullopt;
    const auto valid = [&](int d, int h) {
      return d >= 1 && d <= DaysInMonth(year, month) && h <= 23;
    };
    if (pos - start == 4) {
      day = run / 100;
      hour = run % 100;
    } else if (pos - start == 3) {
      const bool twoDigitDay = valid(run / 10, run % 10);
      const bool oneDigitDay = run / 100 >= 1 && valid(run / 100, run % 100);
      // Equal means both splits fit or neither does. "328" fits neither, as there is no day 32 and
      // no hour 28.
      if (twoDigitDay == oneDigitDay) return std::nullopt;
      day = twoDigitDay ? run / 10 : run / 100;
      hour = twoDigitDay ? run % 10 : run % 100;
    } else {
      return std::nullopt;
    }
  }
  if (!Char(text, pos, ':') ||
      !Digits(text, pos, 2, false, minute) || !Char(text, pos, ':') ||
      !Digits(text, pos, 2, false, second) || pos != text.size()) {
    return std::nullopt;
  }
  // The month is tested first because DaysInMonth is evaluated only when the tests before it have
  // passed.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  return DaysFromCivil(year, month, day) * kDaySeconds + hour * 3600 + minute * 60 + second;
}

std::string GameDateTimeText(std::int64_t seconds) {
  std::int64_t days = seconds / kDaySeconds;
  std::int64_t rest = seconds % kDaySeconds;
  // A moment before 1970 leaves a negative rest: -1 becomes day -1 with 86399 seconds, 1969-12-31
  // 23:59:59.
  if (rest < 0) {
    rest += kDaySeconds;
    --days;
  }
  const CivilDate date = CivilFromDays(days);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  return text;
}

}  // namespace floravin
