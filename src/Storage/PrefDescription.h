#pragma once
// What the settings know about one preference: its display name, its value type and its default in
// the stored text form.
#include <string>
#include <string_view>

enum class PrefType { Integer = 0, Float = 1, Bool = 2, String = 3, Enum = 4 };

// "Integer", "Float", "Bool", "String", "Enum": the names the settings' error messages use.
std::string_view PrefTypeName(PrefType type);

class PrefDescription {
public:
    virtual ~PrefDescription() = default;
    PrefDescription(const PrefDescription&) = delete;
    PrefDescription& operator=(const PrefDescription&) = delete;

    const std::string UIName;
    const ::PrefType PrefType;

    virtual std::string DefaultStringValue() const = 0;

protected:
    PrefDescription(std::string uiName, ::PrefType type) : UIName(std::move(uiName)), PrefType(type) {}
};
