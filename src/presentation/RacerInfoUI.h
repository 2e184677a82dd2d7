#pragma once
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace Tolvex {

// One row of a racer table. The row's own object is the parent of its position text; showing
// or hiding the row means activating or deactivating that parent.
struct RacerInfoUI {
    using IsRecord = void;

    engine::Ref<engine::ui::Text> position;
    engine::Ref<engine::ui::Text> name;
    engine::Ref<engine::ui::Text> vehicleName;
    engine::Ref<engine::ui::Text> bestLapTime;
    engine::Ref<engine::ui::Text> totalTime;

    // The row's object, or null when the row has no position text or it sits at the root.
    engine::GameObject* RowObject() const;
};

} // namespace Tolvex
