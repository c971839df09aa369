#pragma once

#include "engine/core/Forward.h"

class AllMarketsDialogController;
class ItemMarket;
class LobbyController;
class MonthlyReportDialogController;
class SubscribedMarketsDialogController;

// The screens of "Lobby", laid out for a 1080x2340 portrait canvas: the lobby with its header
// (clock, monthly-report button) and the board; the catalogue and the report over it,
// inactive until opened. The board and the catalogue each have their own row template.
class LobbySceneBuilder {
public:
    struct Screens {
        LobbyController* lobby = nullptr;
        SubscribedMarketsDialogController* board = nullptr;
        AllMarketsDialogController* catalogue = nullptr;
        MonthlyReportDialogController* report = nullptr;
    };

    // The whole scene: its canvas, the scene marker and the screens. Run by the scene load.
    static Screens BuildScene();
    // The screens under `parent` (a canvas); the components wake once the build is done.
    static Screens Build(engine::Transform* parent);
    // One market row: the badge first, the labels, and a switch drawn by the row's toggle,
    // captioned "Follow" where the row is the catalogue's.
    static ItemMarket* BuildMarketRow(engine::Transform* parent, bool followCaption = false);
};
