// Text forms of DateTime: the .NET custom and standard patterns, and the lenient reader.
#include <cctype>
#include <stdexcept>

#include "engine/time/DateTime.h"

namespace engine {

namespace {

// Pads with zeros up to minDigits but never cuts: 5 with two digits gives "05", and 2024 with two
// gives "2024".
void AppendNumber(std::string& out, int64_t value, int minDigits) {
    if (value < 0) {
        out += '-';
        value = -value;
    }
    char buf[24];
    int n = 0;
    // Digits come out lowest first and are copied back in reverse. The loop runs at least once, so
    // zero yields "0".
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < minDigits; ++i) out += '0';
    while (n > 0) out += buf[--n];
}

size_t RunLength(std::string_view f, size_t i) {
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == f[i]) ++n;
    return n;
}

// The view returned points into the culture, a literal or scratch, so the culture and scratch must
// outlive its use. Joined patterns need scratch because no stored string holds them.
std::string_view StandardPattern(char c, const CultureInfo& culture, std::string& scratch) {
    switch (c) {
        case 'd':
            return culture.ShortDatePattern;
        case 'D':
            return culture.LongDatePattern;
        case 'f':
            return scratch = culture.LongDatePattern + " " + culture.ShortTimePattern;
        case 'F':
            return scratch = culture.LongDatePattern + " " + culture.LongTimePattern;
        case 'g':
            return scratch = culture.ShortDatePattern + " " + culture.ShortTimePattern;
        case 'G':
            return scratch = culture.ShortDatePattern + " " + culture.LongTimePattern;
        case 'm':
        case 'M':
            return "MMMM dd";
        case 'o':
        case 'O':
            // Separators are quoted so that they stay fixed, whatever the culture's own separators
            // are.
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't':
            return culture.ShortTimePattern;
        case 'T':
            return culture.LongTimePattern;
        case 'u':
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'y':
        case 'Y':
            return "yyyy MMMM";
        default:
            throw std::invalid_argument("DateTime: unknown standard format");
    }
}

// Takes the clock reading minus its universal instant: 13:00 in a zone one hour ahead is 12:00
// UTC, giving plus one hour. Unspecified is read as local.
int64_t LocalOffsetTicks(const DateTime& value) {
    if (value.Kind() == DateTimeKind::Utc) return 0;
    const DateTime local = DateTime::SpecifyKind(value, DateTimeKind::Local);
    return local.Ticks() - local.ToUniversalTime().Ticks();
}

// Width 1 gives "+1", 2 gives "+01", and 3 or more gives "+01:00". The sign is written first and
// the rest uses the magnitude, so -330 minutes becomes "-05:30".
void AppendOffset(std::string& out, int64_t offsetTicks, size_t width) {
    out += offsetTicks < 0 ? '-' : '+';
    const int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / TimeSpan::TicksPerMinute;
    AppendNumber(out, minutes / 60, width == 1 ? 1 : 2);
    if (width >= 3) {
        out += ':';
        AppendNumber(out, minutes % 60, 2);
    }
}

}  // namespace

// Walks the pattern in runs of one repeated letter, whose length picks the form, such as d, dd,
// ddd or dddd. Letters with no meaning here are copied as they stand. Throws std::invalid_argument
// for an unknown standard letter, an unclosed quote or more than seven fraction digits.
std::string DateTime::ToString(std::string_view format, const CultureInfo& culture) const {
    std::string scratch;
    if (format.empty()) format = "G";
    // A single character is read as a standard pattern. To use one custom letter alone, write
    // "%d": it has two characters and the percent sign is skipped below.
    if (format.size() == 1) format = StandardPattern(format[0], culture, scratch);

    std::string out;
    const int year = Year(), month = Month(), day = Day();
    for (size_t i = 0; i < format.size();) {
        const char c = format[i];
        const size_t n = RunLength(format, i);
        switch (c) {
            case 'd':
                if (n <= 2)
                    AppendNumber(out, day, static_cast<int>(n));
                else
                    out += (n == 3 ? culture.AbbreviatedDayNames
                                   : culture.DayNames)[static_cast<int>(DayOfWeek())];
                i += n;
                break;
            case 'M':
                if (n <= 2)
                    AppendNumber(out, month, static_cast<int>(n));
                else
                    out += (n == 3 ? culture.AbbreviatedMonthNames : culture.MonthNames)[month - 1];
                i += n;
                break;
            case 'y':
                // For 2005, "y" gives 5, "yy" gives 05 and "yyyy" gives 2005; longer runs pad with
                // zeros.
                if (n <= 2)
                    AppendNumber(out, year % 100, static_cast<int>(n));
                else
                    AppendNumber(out, year, static_cast<int>(n));
                i += n;
                break;
            case 'h':
                // Midnight and noon both show as 12, and 13 shows as 1.
                AppendNumber(out, Hour() % 12 == 0 ? 12 : Hour() % 12, n >= 2 ? 2 : 1);
                i += n;
                break;
            case 'H':
                AppendNumber(out, Hour(), n >= 2 ? 2 : 1);
                i += n;
                break;
            case 'm':
                AppendNumber(out, Minute(), n >= 2 ? 2 : 1);
                i += n;
                break;
            case 's':
                AppendNumber(out, Second(), n >= 2 ? 2 : 1);
                i += n;
                break;
            case 'f':
            case 'F': {
                // A tick is a ten-millionth of a second, so there are no digits past the seventh.
                if (n > 7) throw std::invalid_argument("DateTime: too many fraction digits");
                int64_t fraction = m_ticks % TimeSpan::TicksPerSecond;
                // Drops the lower digits without rounding: 1234567 ticks under "fff" become 123.
                // Padding then restores leading zeros, so 500000 ticks give "050".
                for (size_t k = n; k < 7; ++k) fraction /= 10;
                std::string digits;
                AppendNumber(digits, fraction, static_cast<int>(n));
                // Unlike 'f', 'F' drops trailing zeros: .120 under "FFF" becomes "12".
                if (c == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                    // A dropped fraction takes its separating dot with it.
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                i += n;
                break;
            }
            case 't': {
                const std::string& designator = Hour() < 12 ? culture.AMDesignator : culture.PMDesignator;
                out += n == 1 ? designator.substr(0, 1) : designator;
                i += n;
                break;
            }
            // Unspecified writes nothing, so the text does not claim a zone the value lacks.
            case 'K':
                if (m_kind == DateTimeKind::Utc)
                    out += 'Z';
                else if (m_kind == DateTimeKind::Local)
                    AppendOffset(out, LocalOffsetTicks(*this), 3);
                i += n;
                break;
            // Unlike K, this writes an offset for all three kinds; "zzz" on a Utc value gives
            // "+00:00".
            case 'z':
                AppendOffset(out, LocalOffsetTicks(*this), n);
                i += n;
                break;
            case ':':
                out += culture.TimeSeparator;
                ++i;
                break;
            case '/':
                out += culture.DateSeparator;
                ++i;
                break;
            case '\'':
            case '"': {
                // Searches for the same quote character, so one kind of quote can stand inside the
                // other. A backslash between quotes is ordinary text.
                const size_t end = format.find(c, i + 1);
                if (end == std::string_view::npos)
                    throw std::invalid_argument("DateTime: unclosed quote in format");
                out.append(format.substr(i + 1, end - i - 1));
                i = end + 1;
                break;
            }
            case '\\':
                // A backslash at the very end writes nothing, and the step of two then ends the
                // loop.
                if (i + 1 < format.size()) out += format[i + 1];
                i += 2;
                break;
            case '%':
                ++i;
                break;
            default:
                out += c;
                ++i;
        }
    }
    return out;
}

namespace {

// A cursor over the text being read; every reader leaves it unchanged when it fails.
class Reader {
public:
    // Holds a view, so the text must outlive the reader.
    explicit Reader(std::string_view s) : m_s(s) {}

    bool AtEnd() const { return m_i >= m_s.size(); }
    // The '\0' at the end matches none of the characters sought here, so Take and digit loops stop
    // without a bounds check of their own.
    char Peek() const { return AtEnd() ? '\0' : m_s[m_i]; }
    void SkipSpace() {
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(m_s[m_i]))) ++m_i;
    }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++m_i;
        return true;
    }
    // Ignores case. Empty text is refused, since a blank culture string would otherwise match
    // anywhere.
    bool TakeText(std::string_view text) {
        if (text.empty() || m_s.size() - m_i < text.size()) return false;
        for (size_t k = 0; k < text.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(m_s[m_i + k])) !=
                std::tolower(static_cast<unsigned char>(text[k])))
                return false;
        // A word must not continue past the match ("Mar" is not "March" cut short).
        if (std::isalpha(static_cast<unsigned char>(text.back())) && m_i + text.size() < m_s.size() &&
            std::isalpha(static_cast<unsigned char>(m_s[m_i + text.size()])))
            return false;
        m_i += text.size();
        return true;
    }
    // Digits as a number, with how many there were; at most nine.
    bool Number(int& value, int& digits) {
        value = 0;
        digits = 0;
        // Nine digits is the most that is sure to fit an int. Further digits stay unread, and the
        // caller stumbles on them.
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(m_s[m_i])) && digits < 9) {
            value = value * 10 + (m_s[m_i] - '0');
            ++m_i;
            ++digits;
        }
        return digits > 0;
    }
    bool Number(int& value) {
        int digits;
        return Number(value, digits);
    }
    size_t Position() const { return m_i; }
    void Rewind(size_t position) { m_i = position; }

private:
    std::string_view m_s;
    size_t m_i = 0;
};

// Returns 1 to 12, or 0 for no match, so callers can test the result directly.
int MonthFromName(Reader& r, const CultureInfo& culture) {
    for (int m = 0; m < 12; ++m)
        if (r.TakeText(culture.MonthNames[m])) return m + 1;
    for (int m = 0; m < 12; ++m)
        if (r.TakeText(culture.AbbreviatedMonthNames[m])) return m + 1;
    return 0;
}

// The weekday is skipped along with an optional comma; it is not compared with the date that
// follows.
bool SkipDayName(Reader& r, const CultureInfo& culture) {
    for (int d = 0; d < 7; ++d)
        if (r.TakeText(culture.DayNames[d]) || r.TakeText(culture.AbbreviatedDayNames[d])) {
            r.Take(',');
            r.SkipSpace();
            return true;
        }
    return false;
}

// Goes by the digits written, not the value: "49" gives 2049, "50" gives 1950, and "0049" stays
// year 49.
int FullYear(int year, int digits) {
    return digits <= 2 ? (year < 50 ? 2000 + year : 1900 + year) : year;
}

// Order of day, month and year in the culture's short date pattern, e.g. "MDY".
std::string DateOrder(const CultureInfo& culture) {
    // Records the first appearance of each letter, so "M/d/yyyy" gives "MDY" however often a
    // letter repeats. A pattern lacking one of the three falls back to "MDY".
    std::string order;
    for (char c : culture.ShortDatePattern) {
        const char key = c == 'd' ? 'D' : c == 'M' ? 'M' : c == 'y' ? 'Y' : '\0';
        if (key && order.find(key) == std::string::npos) order += key;
    }
    return order.size() == 3 ? order : "MDY";
}

// Consumes the separator when it matches. Slash, dash and dot are accepted in any culture, besides
// the culture's own text.
bool IsDateSeparator(Reader& r, const CultureInfo& culture) {
    return r.Take('/') || r.Take('-') || r.Take('.') || r.TakeText(culture.DateSeparator);
}

// Raw numbers as read; TryParse checks their ranges. A month or day left at zero fails there.
struct Fields {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;  // ticks
    bool hasDate = false;
};

// Tries a leading month name, a bare time, ISO, separated numbers, then day and month name. True
// with hasDate still false means the text starts with a time. Some failures leave the cursor
// moved, which is harmless as TryParse gives up at once.
bool ReadDate(Reader& r, const CultureInfo& culture, Fields& f) {
    const size_t start = r.Position();
    SkipDayName(r, culture);
    int a, aDigits;
    if (const int month = MonthFromName(r, culture)) {
        // "March 2, 2024"
        r.SkipSpace();
        int yDigits;
        if (!r.Number(f.day)) return false;
        r.Take(',');
        r.SkipSpace();
        if (!r.Number(f.year, yDigits)) return false;
        f.month = month;
        f.year = FullYear(f.year, yDigits);
        f.hasDate = true;
        return true;
    }
    if (!r.Number(a, aDigits)) {
        r.Rewind(start);
        return false;
    }
    const size_t afterFirst = r.Position();
    // The number was an hour, so it is put back for ReadTime to read.
    if (r.Peek() == ':') {
        r.Rewind(start);  // a time without a date
        return true;
    }
    // Tested before the general separators, so four digits and a dash mean year, month, day in any
    // culture.
    if (aDigits == 4 && r.Take('-')) {
        // ISO 8601: yyyy-MM-dd
        if (!r.Number(f.month) || !r.Take('-') || !r.Number(f.day)) return false;
        f.year = a;
        f.hasDate = true;
        return true;
    }
    if (IsDateSeparator(r, culture)) {
        int b, c, cDigits;
        if (!r.Number(b) || !IsDateSeparator(r, culture) || !r.Number(c, cDigits)) return false;
        // Three or more digits first can only be a year, so the culture's order is not consulted.
        if (aDigits >= 3) {
            f.year = a, f.month = b, f.day = c;
        } else {
            const std::string order = DateOrder(culture);
            const int values[3] = {a, b, c};
            // Assigns the numbers by the culture's order: 03/02/24 under "MDY" is month 3, day 2
            // and year 2024.
            for (int k = 0; k < 3; ++k) {
                if (order[k] == 'D') f.day = values[k];
                if (order[k] == 'M') f.month = values[k];
                if (order[k] == 'Y') f.year = k == 2 ? FullYear(values[k], cDigits) : values[k];
            }
        }
        f.hasDate = true;
        return true;
    }
    // "2 March 2024", "02 Mar 2024"
    r.Rewind(afterFirst);
    r.SkipSpace();
    if (const int month = MonthFromName(r, culture)) {
        r.SkipSpace();
        int yDigits;
        if (!r.Number(f.year, yDigits)) return false;
        f.day = a;
        f.month = month;
        f.year = FullYear(f.year, yDigits);
        f.hasDate = true;
        return true;
    }
    return false;
}

// Needs hour and minute; seconds, a fraction and an AM or PM mark are optional. Upper limits of a
// 24-hour time are left to TryParse.
bool ReadTime(Reader& r, const CultureInfo& culture, Fields& f) {
    if (!r.Number(f.hour) || !r.Take(':') || !r.Number(f.minute)) return false;
    if (r.Take(':')) {
        if (!r.Number(f.second)) return false;
        if (r.Take('.') || r.Take(',')) {
            int64_t scale = TimeSpan::TicksPerSecond;
            int digits = 0;
            while (std::isdigit(static_cast<unsigned char>(r.Peek()))) {
                const int d = r.Peek() - '0';
                r.Take(r.Peek());
                // The first digit is worth 1,000,000 ticks, the next 100,000, so ".123" adds up to
                // 1,230,000. Digits past the seventh are consumed but add nothing.
                if (++digits <= 7) f.fraction += d * (scale /= 10);
            }
            if (digits == 0) return false;
        }
    }
    const size_t beforeDesignator = r.Position();
    r.SkipSpace();
    const bool am = r.TakeText(culture.AMDesignator) || (culture.AMDesignator != "AM" && r.TakeText("AM"));
    const bool pm =
        !am && (r.TakeText(culture.PMDesignator) || (culture.PMDesignator != "PM" && r.TakeText("PM")));
    if (am || pm) {
        // Checked before the modulo, which would turn 13 PM into a valid hour. 12 AM becomes 0, 12
        // PM stays 12 and 1 PM becomes 13.
        if (f.hour < 1 || f.hour > 12) return false;
        f.hour = f.hour % 12 + (pm ? 12 : 0);
    } else {
        // No mark followed, so the skipped space is given back.
        r.Rewind(beforeDesignator);
    }
    return true;
}

// The zone suffix: 0 none, 1 universal, 2 an offset (in offsetTicks).
int ReadZone(Reader& r, int64_t& offsetTicks) {
    const size_t start = r.Position();
    r.SkipSpace();
    if (r.TakeText("Z") || r.TakeText("GMT") || r.TakeText("UTC")) return 1;
    const bool plus = r.Take('+');
    if (plus || r.Take('-')) {
        int hh, digits, mm = 0;
        if (r.Number(hh, digits)) {
            // Four digits are hours and minutes together: "+0530" reads as 530, then splits into 5
            // and 30.
            if (digits == 4) {
                mm = hh % 100;
                hh /= 100;
            } else if (digits <= 2 && r.Take(':') && !r.Number(mm)) {
                r.Rewind(start);
                return 0;
            }
            // Three digits are refused because they could split two ways.
            if (digits != 3 && digits <= 4 && hh <= 14 && mm <= 59) {
                offsetTicks = (plus ? 1 : -1) * (hh * TimeSpan::TicksPerHour + mm * TimeSpan::TicksPerMinute);
                return 2;
            }
        }
    }
    // An unreadable suffix is left in place, so TryParse finds text remaining and rejects the
    // whole input.
    r.Rewind(start);
    return 0;
}

}  // namespace

// Reads date, time and zone in that order and requires the whole text to be used up. Ranges are
// checked before a DateTime is built, so bad fields give nullopt and not the constructor's
// exception.
std::optional<DateTime> DateTime::TryParse(std::string_view text, const CultureInfo& culture) {
    Reader r(text);
    Fields f;
    r.SkipSpace();
    if (!ReadDate(r, culture, f)) return std::nullopt;
    bool hasTime = false;
    // After a 'T' a time must follow; after a space it is optional.
    const bool tookT = f.hasDate && r.Take('T');
    if (!f.hasDate || tookT || !r.AtEnd()) {
        r.SkipSpace();
        const size_t beforeTime = r.Position();
        hasTime = ReadTime(r, culture, f);
        if (!hasTime && (!f.hasDate || tookT)) return std::nullopt;
        // What follows the date was not a time. Trailing spaces are still accepted below, and
        // anything else fails the end check.
        if (!hasTime) r.Rewind(beforeTime);
    }
    int64_t offset = 0;
    // A zone is read only after a time, so "2024-03-02Z" is rejected.
    const int zone = hasTime ? ReadZone(r, offset) : 0;
    r.SkipSpace();
    if (!r.AtEnd()) return std::nullopt;

    if (!f.hasDate) {
        // Today comes from the replaceable clock, so a fixed clock also decides the date given to
        // a bare time.
        const DateTime today = Today();
        f.year = today.Year(), f.month = today.Month(), f.day = today.Day();
    }
    // The month is tested before DaysInMonth, which throws on a bad one. Hour, minute and second
    // need no lower limit, as Number never yields a negative.
    if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > DaysInMonth(f.year, f.month) || f.hour > 23 || f.minute > 59 || f.second > 59)
        return std::nullopt;
    const int64_t ticks = DateTime(f.year, f.month, f.day, f.hour, f.minute, f.second).Ticks() + f.fraction;
    if (zone == 0) return DateTime(ticks);
    // An offset ahead of UTC is subtracted: 13:05+01:00 is 12:05 UTC. Near year 1 or 9999 this can
    // leave the range, as 0001-01-01T00:00+01:00 does, hence the check.
    const int64_t utc = ticks - offset;
    if (utc < 0 || utc > MaxTicks) return std::nullopt;
    if (zone == 1) return DateTime(utc, DateTimeKind::Utc);
    return DateTime(utc, DateTimeKind::Utc).ToLocalTime();
}

}  // namespace engine
