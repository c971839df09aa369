#pragma once
#include <optional>

#include "net/wire/Record.h"
#include "records/ContactModel.h"
#include "records/MaintenanceModel.h"
#include "records/UpdateModel.h"

// The reply of "authorize-app". MaintenanceModel is present only while maintenance is announced.
struct MaintenanceUpdateModel {
    std::optional<::MaintenanceModel> MaintenanceModel;
    std::optional<UpdateModel> ActiveAppVersion;
    std::optional<ContactModel> ContactInfo;
    float ScaleRatio = 0;

    bool operator==(const MaintenanceUpdateModel&) const = default;
};
WIRE_RECORD(MaintenanceUpdateModel, MaintenanceModel, ActiveAppVersion, ContactInfo, ScaleRatio)
