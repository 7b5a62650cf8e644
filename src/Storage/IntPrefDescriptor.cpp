/*
 * Takes bounds and default unchecked, so callers must pass a default inside the range, and renders
 * that default as text.
 */
#include "Storage/IntPrefDescriptor.h"

#include "Storage/StoredText.h"

IntPrefDescriptor::IntPrefDescriptor(std::string uiName, int defaultValue, int rangeMin, int rangeMax)
    : PrefDescription(std::move(uiName), PrefType::Integer), RangeMin(rangeMin), RangeMax(rangeMax),
      DefaultValue(defaultValue) {}

std::string IntPrefDescriptor::DefaultStringValue() const {
    return StoredText::IntText(DefaultValue);
}
