/*
 * Supplies the names and patterns that date and number texts are built from, and holds the one
 * current culture of the process. Each culture made here starts as the invariant one, with the
 * header's default patterns and English names; en-US then replaces the name and four patterns.
 */
#include "engine/time/CultureInfo.h"

namespace engine {

namespace {

CultureInfo MakeInvariant() {
    CultureInfo c;
    c.MonthNames = {"January", "February", "March",     "April",   "May",      "June",
                    "July",    "August",   "September", "October", "November", "December"};
    c.AbbreviatedMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    c.DayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    c.AbbreviatedDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return c;
}

// Built on the first call, so it is ready even for a caller that runs during static
// initialization.
CultureInfo& Current() {
    static CultureInfo s_current = MakeInvariant();
    return s_current;
}

}  // namespace

const CultureInfo& CultureInfo::InvariantCulture() {
    static const CultureInfo s_invariant = MakeInvariant();
    return s_invariant;
}

CultureInfo CultureInfo::GetCultureInfo(const std::string& name) {
    CultureInfo c = MakeInvariant();
    if (name == "en-US") {
        c.Name = name;
        c.ShortDatePattern = "M/d/yyyy";
        c.LongDatePattern = "dddd, MMMM d, yyyy";
        c.ShortTimePattern = "h:mm tt";
        c.LongTimePattern = "h:mm:ss tt";
    }
    return c;
}

const CultureInfo& CultureInfo::CurrentCulture() {
    return Current();
}

// Assigns into the shared object, so references obtained earlier from CurrentCulture() show the
// new culture.
void CultureInfo::SetCurrentCulture(CultureInfo culture) {
    Current() = std::move(culture);
}

}  // namespace engine
