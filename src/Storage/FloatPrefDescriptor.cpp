/*
 * Keeps the slider bounds and default exactly as passed, so the caller must supply a default
 * within the range, and renders that default as text.
 */
#include "Storage/FloatPrefDescriptor.h"

#include "Storage/StoredText.h"

FloatPrefDescriptor::FloatPrefDescriptor(std::string uiName, float defaultValue, float rangeMin,
                                         float rangeMax)
    : PrefDescription(std::move(uiName), PrefType::Float), RangeMin(rangeMin), RangeMax(rangeMax),
      DefaultValue(defaultValue) {}

std::string FloatPrefDescriptor::DefaultStringValue() const {
    return StoredText::FloatText(DefaultValue);
}
