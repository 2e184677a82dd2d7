/*
 * Tells the registry which UI component types exist and which of their members are fields, tying
 * each quoted name to a member pointer. RegisterUiTypes makes all the entries in one pass on the
 * shared registry. Members left out here, such as a RectTransform's screen rectangle, are runtime
 * state that the widgets or the layout fill in themselves.
 */
#include "platform/ui/UiRegistration.h"

#include "platform/core/Registry.h"
#include "platform/render/RenderFieldCodecs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace engine::ui {

// The quoted names are what scene files spell out, so renaming one breaks existing scenes even
// though the code still compiles; a C++ member can be renamed freely as long as its string stays.
void RegisterUiTypes() {
    Registry& r = Registry::Get();
    EnumNames::Declare(typeid(UiFillMethod), {"Horizontal", "Vertical", "Radial360"});
    EnumNames::Declare(typeid(ScreenMatchMode), {"MatchWidthOrHeight", "Expand", "Shrink"});
    // The five values that Place works from. The screen rectangle is recomputed at every layout
    // and so has no entry.
    r.Component<RectTransform>("UI.RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    r.Component<Canvas>("UI.Canvas")
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("sortingOrder", &Canvas::sortingOrder);
    r.Component<Text>("UI.Text")
        .Field("text", &Text::text)
        .Field("color", &Text::color)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("shadowColor", &Text::shadowColor)
        .Field("raycastTarget", &Text::raycastTarget);
    r.Component<Image>("UI.Image")
        .Field("color", &Image::color)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("texture", &Image::texture)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("outlineWidth", &Image::outlineWidth)
        .Field("outlineColor", &Image::outlineColor)
        .Field("raycastTarget", &Image::raycastTarget);
    // The onClick entry is a list of calls in the scene file, which is checked against the
    // registered actions of the target's component while loading.
    r.Component<Button>("UI.Button")
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("highlightedColor", &Button::highlightedColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("onClick", &Button::onClick);
    // Fields are bound straight to the members, bypassing SetValue, so a value outside the range
    // can arrive here; Slider::Awake constrains it and sets the visuals without firing the event.
    // For onValueChanged the event's codec reads, writes and remaps the bound calls only, never
    // listeners added by code.
    r.Component<Slider>("UI.Slider")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("fillImage", &Slider::fillImage)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged);
    // The value is an index into options, counted from 0: the drawer highlights the row whose item
    // number equals it. Whether the list is open is not a field.
    r.Component<Dropdown>("UI.Dropdown")
        .Field("options", &Dropdown::options)
        .Field("value", &Dropdown::value)
        .Field("interactable", &Dropdown::interactable)
        .Field("captionText", &Dropdown::captionText)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Field("itemFontSize", &Dropdown::itemFontSize)
        .Field("listColor", &Dropdown::listColor)
        .Field("selectedColor", &Dropdown::selectedColor)
        .Field("itemTextColor", &Dropdown::itemTextColor)
        .Field("onValueChanged", &Dropdown::onValueChanged);
}

} // namespace engine::ui
