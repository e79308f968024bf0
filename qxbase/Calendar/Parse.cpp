/*
 * Reads dates and times from text by a strftime-like format, then builds calendar values from what
 * was read. FieldReader walks the format and the input together and stores what it recognises in
 * the slots of a TimeFields, leaving the ranges of dates and clock values for later. The build
 * functions then fill gaps with defaults and refuse values that are out of range or contradict
 * each other. Epoch seconds, when read, take precedence over the date and clock fields.
 */
#include "qxbase/Calendar/Parse.hpp"

#include <stdexcept>

#include "qxbase/Error.hpp"
#include "qxbase/Show.hpp"

namespace base {
namespace detail {

namespace {

constexpr bool isSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char foldAscii(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The widest small number a directive may take: more digits could overflow 64 bits.
constexpr int kMaxSmallDigits = 18;
// Widths above this are read as this (no number in memory is that long anyway).
constexpr int kMaxWidth = 1 << 30;

// Keeps one position in the input, which nested layouts share. A slot is overwritten when its
// directive occurs again, and slots already filled stay filled if a later directive fails.
class FieldReader {
 public:
  FieldReader(const TimeLocale& locale, std::string_view in, TimeFields& f)
      : loc_(locale), in_(in), f_(f) {}

  std::size_t pos() const noexcept { return pos_; }

  void skipSpace() noexcept {
    while (pos_ < in_.size() && isSpace(in_[pos_])) ++pos_;
  }

  // Reads the text by the format; `nested` is set inside a locale layout, which may not
  // expand a locale layout again.
  bool run(std::string_view fmt, bool nested) {
    const std::size_t n = fmt.size();
    for (std::size_t i = 0; i < n; ++i) {
      const char c = fmt[i];
      // White space in the format matches any amount in the input, including none.
      if (isSpace(c)) {
        skipSpace();
        continue;
      }
      if (c != '%') {
        if (pos_ >= in_.size() || in_[pos_] != c) return false;
        ++pos_;
        continue;
      }
      ++i;
      bool spaces = false;
      // Of the flags only '_' has an effect, allowing spaces before a number. A leading '0' is
      // taken here as a flag, so "%02d" has width 2.
      while (i < n &&
             (fmt[i] == '-' || fmt[i] == '_' || fmt[i] == '0' || fmt[i] == '^' || fmt[i] == '#')) {
        if (fmt[i] == '_') spaces = true;
        ++i;
      }
      int width = 0;
      while (i < n && isDigit(fmt[i])) {
        // Clamped before multiplying: a long run of digits must not overflow.
        width = width > kMaxWidth / 10 ? kMaxWidth : width * 10 + (fmt[i] - '0');
        // The test above lets 107374182 through, and a further digit 9 makes it 1073741829, which
        // still fits an int but exceeds the limit.
        if (width > kMaxWidth) width = kMaxWidth;
        ++i;
      }
      // The E and O modifiers are accepted and ignored.
      if (i < n && (fmt[i] == 'E' || fmt[i] == 'O')) ++i;
      // A format that ends inside a directive, such as a lone '%', is no match.
      if (i >= n) return false;
      if (!directive(fmt[i], width, spaces, nested)) return false;
    }
    return true;
  }

 private:
  bool directive(char d, int width, bool spaces, bool nested) {
    switch (d) {
      case '%':
        if (pos_ >= in_.size() || in_[pos_] != '%') return false;
        ++pos_;
        return true;
      case 't':
      case 'n':
        skipSpace();
        return true;
      case 'Y':
        // With no width this takes every digit that follows, so "%Y%m%d" fails on "20240307",
        // while "%4Y%m%d" reads it.
        return big(f_.year, width, spaces);
      case 'C':
        // The default width of 2 lets "%C%y" split "2024" into 20 and 24.
        return big(f_.century, width > 0 ? width : 2, spaces);
      case 'y':
        return small(f_.yearOfCentury, width, 2, spaces);
      case 'm':
        return small(f_.month, width, 2, spaces);
      case 'd':
        return small(f_.day, width, 2, spaces);
      case 'e':
        return small(f_.day, width, 2, true);
      case 'j':
        return small(f_.dayOfYear, width, 3, spaces);
      case 'u':
        return small(f_.weekDay, width, 1, spaces);
      case 'w': {
        if (!small(f_.weekDay, width, 1, spaces)) return false;
        // Sunday is 0 here and 7 in the ISO numbering; 7 stays out of range.
        if (*f_.weekDay == 0)
          f_.weekDay = 7;
        else if (*f_.weekDay == 7)
          f_.weekDay = 8;
        return true;
      }
      case 'a':
      case 'A': {
        const auto i = pairName(loc_.wDays);
        if (!i) return false;
        // The table starts with Sunday, so index 0 becomes 7 and Monday to Saturday keep their
        // index, 1 to 6.
        f_.weekDay = *i % 7 == 0 ? 7 : static_cast<std::int64_t>(*i % 7);
        return true;
      }
      case 'b':
      case 'B':
      case 'h': {
        const auto i = pairName(loc_.months);
        if (!i) return false;
        f_.month = static_cast<std::int64_t>(*i) + 1;
        return true;
      }
      case 'H':
        return small(f_.hour, width, 2, spaces);
      case 'k':
        return small(f_.hour, width, 2, true);
      case 'I':
        return small(f_.hour12, width, 2, spaces);
      case 'l':
        return small(f_.hour12, width, 2, true);
      case 'p':
      case 'P': {
        // Index 0 is the before-noon marker and index 1 the after-noon one, which sets pm.
        const std::string* names[2] = {&loc_.amPm.first, &loc_.amPm.second};
        const auto i = longestName(names, 2);
        if (!i) return false;
        f_.pm = *i == 1;
        return true;
      }
      case 'M':
        return small(f_.minute, width, 2, spaces);
      case 'S':
        return small(f_.second, width, 2, spaces);
      case 'Q':
        // The fraction is optional, so "%S%Q" accepts both "03" and "03.5".
        fraction();
        return true;
      case 's':
        return big(f_.epochSeconds, width, spaces);
      case 'z':
        return offset();
      case 'Z':
        return zoneName();
      case 'D':
        return run("%m/%d/%y", true);
      case 'F':
        return run("%Y-%m-%d", true);
      case 'R':
        return run("%H:%M", true);
      case 'T':
        return run("%H:%M:%S", true);
      case 'c':
        // Without the nested test, a locale layout that contains its own directive would recurse
        // without end.
        return !nested && run(loc_.dateTimeFmt, true);
      case 'x':
        return !nested && run(loc_.dateFmt, true);
      case 'X':
        return !nested && run(loc_.timeFmt, true);
      case 'r':
        return !nested && run(loc_.time12Fmt, true);
      default:
        return false;
    }
  }

  // 1 to maxDigits digits (the width when given), after spaces when allowed.
  bool small(std::optional<std::int64_t>& slot, int width, int maxDigits, bool spaces) {
    if (spaces) skipSpace();
    // A given width replaces the directive's own limit, upwards as well as downwards. It is a
    // maximum, so "%d" also accepts a single digit.
    if (width > 0) maxDigits = width < kMaxSmallDigits ? width : kMaxSmallDigits;
    std::int64_t v = 0;
    int k = 0;
    while (k < maxDigits && pos_ < in_.size() && isDigit(in_[pos_])) {
      v = v * 10 + (in_[pos_] - '0');
      ++pos_;
      ++k;
    }
    if (k == 0) return false;
    slot = v;
    return true;
  }

  // An optional sign and 1 or more digits: at most `width` when it is given, else all.
  bool big(std::optional<Integer>& slot, int width, bool spaces) {
    if (spaces) skipSpace();
    const std::size_t start = pos_;
    bool negative = false;
    if (pos_ < in_.size() && (in_[pos_] == '-' || in_[pos_] == '+')) {
      negative = in_[pos_] == '-';
      ++pos_;
    }
    const std::size_t digits = pos_;
    // The width counts digits only; a sign comes on top of it. The input's size serves as no
    // limit.
    const std::size_t limit = width > 0 ? static_cast<std::size_t>(width) : in_.size();
    while (pos_ - digits < limit && pos_ < in_.size() && isDigit(in_[pos_])) ++pos_;
    // A sign without digits is not a number, so the sign is given back.
    if (pos_ == digits) {
      pos_ = start;
      return false;
    }
    std::string text;
    text.reserve(pos_ - digits + 1);
    // A '+' is left out of the text passed on; only '-' is kept.
    if (negative) text.push_back('-');
    text.append(in_.substr(digits, pos_ - digits));
    try {
      // A number too long for Integer to take counts as no match instead of an exception for the
      // caller.
      slot = Integer::fromString(text);
    } catch (const std::length_error&) {
      return false;
    }
    return slot.has_value();
  }

  // "." and any digits; the first twelve make the picoseconds.
  void fraction() {
    if (pos_ >= in_.size() || in_[pos_] != '.') return;
    ++pos_;
    std::int64_t ps = 0;
    int k = 0;
    while (pos_ < in_.size() && isDigit(in_[pos_])) {
      // Digits after the twelfth are read but dropped, without rounding.
      if (k < 12) {
        ps = ps * 10 + (in_[pos_] - '0');
        ++k;
      }
      ++pos_;
    }
    // Pads to picoseconds: ".5" gives 5 after one digit, then eleven more factors of ten make
    // 500000000000. A lone "." gives 0.
    for (; k < 12; ++k) ps *= 10;
    f_.fractionPs = Integer(ps);
  }

  // Whether `name` starts the rest of the input, letter case aside.
  bool matchesAt(const std::string& name) const noexcept {
    // pos_ never exceeds the input's size, so the subtraction cannot wrap. Folding covers ASCII
    // letters only; other bytes must be identical.
    if (in_.size() - pos_ < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
      if (foldAscii(in_[pos_ + i]) != foldAscii(name[i])) return false;
    return true;
  }

  // The index of the longest of the names that starts the input, which is then read.
  std::optional<std::size_t> longestName(const std::string* const* names, std::size_t count) {
    std::optional<std::size_t> best;
    std::size_t bestLen = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& s = *names[i];
      // A later name must be strictly longer to win, so the first of two equal matches is kept.
      // Testing best as well lets an empty name match.
      if ((!best || s.size() > bestLen) && matchesAt(s)) {
        best = i;
        bestLen = s.size();
      }
    }
    if (best) pos_ += bestLen;
    return best;
  }

  // A full or short name of the table; the index of its pair.
  std::optional<std::size_t> pairName(const std::vector<std::pair<std::string, std::string>>& t) {
    std::optional<std::size_t> best;
    std::size_t bestLen = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      for (const std::string* s : {&t[i].first, &t[i].second}) {
        // Full and short names compete together; stopping at "Mon" would leave the "day" of
        // "Monday" unread.
        if ((!best || s->size() > bestLen) && matchesAt(*s)) {
          best = i;
          bestLen = s->size();
        }
      }
    }
    if (best) pos_ += bestLen;
    return best;
  }

  bool twoDigits(std::int64_t& v) {
    // The position moves only when both digits are there, so callers can test and carry on.
    if (in_.size() - pos_ < 2 || !isDigit(in_[pos_]) || !isDigit(in_[pos_ + 1])) return false;
    v = (in_[pos_] - '0') * 10 + (in_[pos_ + 1] - '0');
    pos_ += 2;
    return true;
  }

  // "+HHMM", "+HH:MM" or "+HH" (or "-").
  bool offset() {
    const std::size_t start = pos_;
    if (pos_ >= in_.size() || (in_[pos_] != '+' && in_[pos_] != '-')) return false;
    const bool negative = in_[pos_] == '-';
    ++pos_;
    std::int64_t h = 0, m = 0;
    if (!twoDigits(h)) {
      pos_ = start;
      return false;
    }
    // After a colon the minutes are required: "+05:3" fails as a whole. Without one they are
    // optional, and "+053" reads as +05 with the "3" left over.
    if (pos_ < in_.size() && in_[pos_] == ':') {
      ++pos_;
      if (!twoDigits(m)) {
        pos_ = start;
        return false;
      }
    } else if (in_.size() - pos_ >= 2 && isDigit(in_[pos_]) && isDigit(in_[pos_ + 1])) {
      twoDigits(m);
    }
    if (m > 59) {
      pos_ = start;
      return false;
    }
    // "+0530" gives 5 * 60 + 30 = 330 minutes. The hours have no upper limit other than their two
    // digits.
    const std::int64_t minutes = h * 60 + m;
    f_.zone = minutesToTimeZone(negative ? -minutes : minutes);
    return true;
  }

  bool zoneName() {
    if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) return offset();
    std::size_t end = pos_;
    while (end < in_.size() && isAsciiLetter(in_[end])) ++end;
    if (end == pos_) return false;
    // The whole run of letters must be a name, so "ESTX" does not read as EST. Unlike day and
    // month names, zone names must match in letter case.
    const std::string_view name = in_.substr(pos_, end - pos_);
    // The locale's zones are searched first, so it can give "UTC" or "Z" a meaning of its own.
    for (const TimeZone& z : loc_.knownTimeZones) {
      if (z.timeZoneName == name) {
        f_.zone = z;
        pos_ = end;
        return true;
      }
    }
    if (name == "UTC" || name == "Z") {
      f_.zone = utc();
      pos_ = end;
      return true;
    }
    return false;
  }

  // The locale, the input's characters and the fields all belong to the caller and must outlive
  // the reader.
  const TimeLocale& loc_;
  std::string_view in_;
  TimeFields& f_;
  std::size_t pos_ = 0;
};

std::optional<Integer> buildYear(const TimeFields& f) {
  if (f.yearOfCentury && (*f.yearOfCentury < 0 || *f.yearOfCentury > 99)) return std::nullopt;
  // A century outranks a full year: 20 and 24 make 2024, and a century alone gives its first year,
  // 2000.
  if (f.century) return *f.century * Integer(100) + Integer(f.yearOfCentury.value_or(0));
  // Two-digit years run from 1969 to 2068: 68 gives 2068 and 69 gives 1969.
  if (f.yearOfCentury) return Integer(*f.yearOfCentury + (*f.yearOfCentury < 69 ? 2000 : 1900));
  if (f.year) return *f.year;
  return Integer(1970);
}

// Needs epochSeconds to be set; it is read without a test.
UTCTime epochTime(const TimeFields& f) {
  return posixSecondsToUTCTime(
      POSIXTime::fromPicoseconds(*f.epochSeconds * Integer(picosecondsPerSecond) + f.fractionPs));
}

}  // namespace

// Success does not mean that the whole input was read: the caller has to compare the returned
// position with the input's size. After a failure, fields may be partly filled.
std::optional<std::size_t> readTimeFields(bool acceptWS, const TimeLocale& locale,
                                          std::string_view format, std::string_view input,
                                          TimeFields& fields) {
  FieldReader r(locale, input, fields);
  if (acceptWS) r.skipSpace();
  if (!r.run(format, false)) return std::nullopt;
  if (acceptWS) r.skipSpace();
  return r.pos();
}

std::optional<Day> buildDay(const TimeFields& f) {
  // buildLocalTime returns straight from the epoch seconds without calling back here, so the
  // mutual calls end.
  if (f.epochSeconds) {
    auto t = buildLocalTime(f);
    if (!t) return std::nullopt;
    return t->localDay;
  }
  const auto year = buildYear(f);
  if (!year) return std::nullopt;
  std::optional<Day> day;
  // A month or a day outranks the day of the year, and whichever of the two is absent counts as 1.
  if (f.month || f.day)
    day = fromGregorianValid(*year, f.month.value_or(1), f.day.value_or(1));
  else if (f.dayOfYear)
    day = fromOrdinalDateValid(*year, *f.dayOfYear);
  else
    day = fromGregorianValid(*year, 1, 1);
  if (!day) return std::nullopt;
  // The weekday only checks the date and never picks one. Given alone it is compared with
  // 1970-01-01, a Thursday, so "Mon" by itself yields no day.
  if (f.weekDay && static_cast<std::int64_t>(dayOfWeek(*day)) != *f.weekDay) return std::nullopt;
  return day;
}

std::optional<TimeOfDay> buildTimeOfDay(const TimeFields& f) {
  if (f.epochSeconds) {
    auto t = buildLocalTime(f);
    if (!t) return std::nullopt;
    return t->localTimeOfDay;
  }
  std::int64_t hour = 0;
  if (f.hour12) {
    if (*f.hour12 < 1 || *f.hour12 > 12) return std::nullopt;
    // With a marker, 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. Without one the hour is
    // used as it stands. The marker has no effect on a 24-hour value.
    hour = f.pm ? *f.hour12 % 12 + (*f.pm ? 12 : 0) : *f.hour12;
  } else if (f.hour) {
    hour = *f.hour;
  }
  const std::int64_t second = f.second.value_or(0);
  // Second 60 is allowed, and with a fraction it stays below the 61 that makeTimeOfDayValid
  // refuses.
  if (second < 0 || second > 60) return std::nullopt;
  const Pico sec(Integer(second) * Integer(picosecondsPerSecond) + f.fractionPs);
  return makeTimeOfDayValid(hour, f.minute.value_or(0), sec);
}

std::optional<LocalTime> buildLocalTime(const TimeFields& f) {
  // Epoch seconds fix the instant, so the zone only decides which local date and clock time show
  // it.
  if (f.epochSeconds) return utcToLocalTime(f.zone ? *f.zone : utc(), epochTime(f));
  auto day = buildDay(f);
  if (!day) return std::nullopt;
  auto tod = buildTimeOfDay(f);
  if (!tod) return std::nullopt;
  return LocalTime{std::move(*day), std::move(*tod)};
}

std::optional<UTCTime> buildUTCTime(const TimeFields& f) {
  // The zone is ignored here because it cannot change the instant. In the other branch it does:
  // 12:00 at +0530 becomes 06:30 UTC.
  if (f.epochSeconds) return epochTime(f);
  auto local = buildLocalTime(f);
  if (!local) return std::nullopt;
  return localTimeToUTC(f.zone ? *f.zone : utc(), *local);
}

// Never empty: text without a zone counts as UTC.
std::optional<TimeZone> buildTimeZone(const TimeFields& f) { return f.zone ? *f.zone : utc(); }

void parseTimeFailed(std::string_view input) {
  std::string text = "parseTimeOrError: no parse of ";
  showLitString(input, text);
  raise(text);
}

}  // namespace detail
}  // namespace base
