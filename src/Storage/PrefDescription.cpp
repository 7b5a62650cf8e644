/*
 * Turns a preference type into the word that error messages print, with "Unknown" for a number
 * outside the enumeration.
 */
#include "Storage/PrefDescription.h"

std::string_view PrefTypeName(PrefType type) {
    switch (type) {
    case PrefType::Integer:
        return "Integer";
    case PrefType::Float:
        return "Float";
    case PrefType::Bool:
        return "Bool";
    case PrefType::String:
        return "String";
    case PrefType::Enum:
        return "Enum";
    }
    return "Unknown";
}
