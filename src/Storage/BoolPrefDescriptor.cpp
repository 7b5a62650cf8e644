/*
 * Describes an on/off preference and turns its default into stored text through StoredText, as the
 * number preferences do.
 */
#include "Storage/BoolPrefDescriptor.h"

#include "Storage/StoredText.h"

BoolPrefDescriptor::BoolPrefDescriptor(std::string uiName, bool defaultValue)
    : PrefDescription(std::move(uiName), PrefType::Bool), DefaultValue(defaultValue) {}

std::string BoolPrefDescriptor::DefaultStringValue() const {
    return StoredText::BoolText(DefaultValue);
}
