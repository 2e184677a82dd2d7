#include "platform/ui/UiRegistration.h"

#include "platform/core/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine::ui {

void RegisterUiTypes() {
    Registry::Get().Component<Text>("UI.Text").Field("text", &Text::text).Field("color", &Text::color);
    Registry::Get().Component<Image>("UI.Image").Field("color", &Image::color).Field("fillAmount", &Image::fillAmount);
}

} // namespace engine::ui
