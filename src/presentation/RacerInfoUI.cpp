/*
 * Finds a table row through the parent of its position text.
 */
#include "presentation/RacerInfoUI.h"

namespace Tolvex {

engine::GameObject* RacerInfoUI::RowObject() const {
    return position ? position->gameObject().parent() : nullptr;
}

} // namespace Tolvex
