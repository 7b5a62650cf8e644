#pragma once
// The placeholder behind Pref::Uninitialized: never stored, never loaded.
#include "Storage/PrefDescription.h"

class DummyPrefDescriptor : public PrefDescription {
public:
    explicit DummyPrefDescriptor(std::string name);

    // The member it stands for; the display name is always "DUMMY".
    const std::string Name;

    std::string DefaultStringValue() const override { return ""; }
};
