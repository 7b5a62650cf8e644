#pragma once
// What the checker says about one parsed stage: its header and sequence trees as JSON, and its size.
#include <nlohmann/json.hpp>

class ASeqenceElement;
class Stage;

class StageReport {
public:
    StageReport() = delete;

    static nlohmann::ordered_json StageJson(const Stage& stage);
    // {"element", "filter", "text", "fields", "children" (blocks only)}; null for no element.
    static nlohmann::ordered_json ElementJson(const ASeqenceElement* element);
    // Every element of every section and named sequence, blocks included.
    static int CountElements(const Stage& stage);
};
