#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "records/MarketModel.h"
#include "records/UserProfileModel.h"
#include "shell/ShellEvents.h"

// The static events through which the API controller tells the screens about replies. They
// exist before any controller does and outlive every scene; ApiController derives from this,
// so screens write ApiController::EventGetMarketList.
struct ApiControllerEvents {
    using DelegateGetMarketList = engine::Delegate<const std::vector<MarketModel>&>;
    using DelegateGetMarketNameList = engine::Delegate<const std::vector<MarketModel>&>;
    using DelegateMarketSubscribed = engine::Delegate<const std::vector<MarketModel>&>;
    using GetScaleRatio = engine::Delegate<>;
    using DLoginRegistration = engine::Delegate<const UserProfileModel&>;

    static inline engine::Event<const std::vector<MarketModel>&> EventGetMarketList;
    static inline engine::Event<const std::vector<MarketModel>&> EventGetMarketNameList;
    static inline engine::Event<const std::vector<MarketModel>&> EventMarketSubscribed;
    // The shell listens to this one, so the shell owns it.
    static inline engine::Event<>& OnGetScaleRatio = ShellEvents::ScaleRatioReceived;
    static inline engine::Event<const UserProfileModel&> ELoginRegistration;
};
