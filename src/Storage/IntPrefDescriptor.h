#pragma once
// A whole-number preference edited with a slider between RangeMin and RangeMax.
#include "Storage/PrefDescription.h"

class IntPrefDescriptor : public PrefDescription {
public:
    IntPrefDescriptor(std::string uiName, int defaultValue, int rangeMin, int rangeMax);

    const int RangeMin;
    const int RangeMax;
    const int DefaultValue;

    std::string DefaultStringValue() const override;
};
