#pragma once
#include <cstdint>
#include <optional>

#include "startup/StartupScreen.h"

// A reduced start-up screen: shows the version, authorizes and offers the self-update, and
// nothing else (no preferences, no registration, no scene change).
class Demo : public StartupScreen {
    ENGINE_COMPONENT(Demo)

public:
    void IsConnectedToInternet(int64_t lag) override;
    void OnSuccessResponseMaintenance(const MaintenanceUpdateModel& maintenanceUpdateModel) override;
    void CheckForUpdate(const std::optional<UpdateModel>& updateModel);

protected:
    void OnEnable() override;
    void Start() override;
};
