#pragma once
// A number preference edited with a slider between RangeMin and RangeMax.
#include "Storage/PrefDescription.h"

class FloatPrefDescriptor : public PrefDescription {
public:
    FloatPrefDescriptor(std::string uiName, float defaultValue, float rangeMin, float rangeMax);

    const float RangeMin;
    const float RangeMax;
    const float DefaultValue;

    std::string DefaultStringValue() const override;
};
