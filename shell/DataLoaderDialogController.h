#pragma once
#include "engine/core/Component.h"

// A small overlay without text, shown while list data is requested.
class DataLoaderDialogController : public engine::Component {
    ENGINE_COMPONENT(DataLoaderDialogController)

public:
    void Show();
    // Only an overlay that is showing is hidden.
    void Hide();
};
