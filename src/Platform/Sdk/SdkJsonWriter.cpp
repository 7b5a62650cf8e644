/*
 * Builds JSON in one string that keeps growing until it is cleared. Punctuation is appended by
 * hand, while scalars and text go through the serializer, which writes to the end of the same
 * string, so the order of calls is the order of the output.
 */
#include "Platform/Sdk/SdkJsonWriter.h"

#include <memory>

// The adapter refers to `text`, so `text` has to be declared before `json`. `scratch` must hold a
// string from the start, because String takes a string reference from it.
SdkJsonWriter::SdkJsonWriter()
    : json(std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(text), ' ',
           nlohmann::ordered_json::error_handler_t::replace),
      scratch(std::string()) {}

void SdkJsonWriter::String(std::string_view value) {
    scratch.get_ref<std::string&>().assign(value);
    json.dump(scratch, false, false, 0);
}

void SdkJsonWriter::Value(const nlohmann::ordered_json& value) {
    json.dump(value, false, false, 0);
}

void SdkJsonWriter::Value(const SdkArg& arg) {
    // Scalars live inside the json value, so building one here costs nothing.
    switch (arg.Type()) {
    case SdkArg::Kind::Null:
        Value(nlohmann::ordered_json(nullptr));
        return;
    case SdkArg::Kind::Bool:
        Value(nlohmann::ordered_json(arg.Bool()));
        return;
    case SdkArg::Kind::Signed:
        Value(nlohmann::ordered_json(arg.Signed()));
        return;
    case SdkArg::Kind::Unsigned:
        Value(nlohmann::ordered_json(arg.Unsigned()));
        return;
    case SdkArg::Kind::Number:
        Value(nlohmann::ordered_json(arg.Number()));
        return;
    case SdkArg::Kind::Text:
        String(arg.Text());
        return;
    }
}

// An empty span gives {}; a repeated key is written again, not merged.
void SdkJsonWriter::Object(std::span<const SdkArg> args) {
    text += '{';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ',';
        String(args[i].Key());
        text += ':';
        Value(args[i]);
    }
    text += '}';
}
