#pragma once
#include <optional>
#include <string>

#include "engine/time/DateTime.h"
#include "net/wire/Record.h"

// A maintenance announcement. Only IsForefull and Msg are acted on; the rest is kept.
struct MaintenanceModel {
    bool IsForefull = false;
    std::optional<std::string> Msg;
    float AndroidVersion = 0;
    float IosVersion = 0;
    engine::DateTime StartDate;
    engine::DateTime EndDate;

    bool operator==(const MaintenanceModel&) const = default;
};
WIRE_RECORD(MaintenanceModel, IsForefull, Msg, AndroidVersion, IosVersion, StartDate, EndDate)
