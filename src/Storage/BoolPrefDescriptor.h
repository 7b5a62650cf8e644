#pragma once
// An on/off preference, stored as "True" or "False".
#include "Storage/PrefDescription.h"

class BoolPrefDescriptor : public PrefDescription {
public:
    BoolPrefDescriptor(std::string uiName, bool defaultValue);

    const bool DefaultValue;

    std::string DefaultStringValue() const override;
};
