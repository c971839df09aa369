/*
 * Lets other headers name the time types without including their definitions.
 */
#pragma once

namespace engine {

struct CultureInfo;
class DateTime;
enum class DateTimeKind;
enum class DayOfWeek;
class TimeSpan;

}  // namespace engine
