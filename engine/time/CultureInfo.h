#pragma once
#include <array>
#include <string>

namespace engine {

// The culture-dependent texts that date and number formatting need. The current culture is
// what the device would report; tests and the device profile may replace it.
struct CultureInfo {
    std::string Name;  // "" for the invariant culture
    std::string DateSeparator = "/";
    std::string TimeSeparator = ":";
    std::string AMDesignator = "AM";
    std::string PMDesignator = "PM";
    std::array<std::string, 12> MonthNames;
    std::array<std::string, 12> AbbreviatedMonthNames;
    std::array<std::string, 7> DayNames;  // Sunday first
    std::array<std::string, 7> AbbreviatedDayNames;
    std::string ShortDatePattern = "MM/dd/yyyy";
    std::string LongDatePattern = "dddd, dd MMMM yyyy";
    std::string ShortTimePattern = "HH:mm";
    std::string LongTimePattern = "HH:mm:ss";
    std::string NumberDecimalSeparator = ".";
    std::string NumberGroupSeparator = ",";

    static const CultureInfo& InvariantCulture();
    // "" or "en-US"; any other name gives the invariant culture.
    static CultureInfo GetCultureInfo(const std::string& name);
    static const CultureInfo& CurrentCulture();
    static void SetCurrentCulture(CultureInfo culture);
};

}  // namespace engine
