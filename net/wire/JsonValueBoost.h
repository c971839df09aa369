#pragma once
// Boost.JSON views of a JsonValue, for code that wants to walk an arbitrary payload. Include only
// where that is needed: it brings the Boost.JSON headers with it.
#include <boost/json/value.hpp>

#include "net/wire/JsonValue.h"

namespace wire {

boost::json::value ToBoost(const JsonValue& value);
JsonValue FromBoost(const boost::json::value& value);

}  // namespace wire
