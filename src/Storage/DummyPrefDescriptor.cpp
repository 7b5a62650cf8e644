/*
 * Gives the placeholder the Bool type because the base constructor requires one.
 */
#include "Storage/DummyPrefDescriptor.h"

DummyPrefDescriptor::DummyPrefDescriptor(std::string name)
    : PrefDescription("DUMMY", PrefType::Bool), Name(std::move(name)) {}
