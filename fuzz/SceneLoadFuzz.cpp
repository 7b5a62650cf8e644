// Feeds arbitrary JSON to the scene loader with every game component registered, as a scene file
// or, when it has no "objects", as a template file. A broken file must end in a SceneError naming
// the place (or a JSON parse error); another exception, a crash or a sanitizer report is a finding.
// Templates named with "@" resolve from the shipped data folder, so real templates get overridden.
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Fields.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/SceneLoader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetPrinting(false);
    Assets::SetDataDir(KICKRANGE_SOURCE_DIR "/data");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return 0;
    if (doc.is_object() && !doc.contains("objects"))
        doc = Json{{"name", "fuzz"}, {"objects", Json::array({doc})}};
    Engine engine;
    try {
        SceneLoader::LoadJson(engine.ActiveScene(), doc, "fuzz.json");
        (void)SceneLoader::Write(engine.ActiveScene()); // what the debug view saves back
    } catch (const SceneError&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exception other than SceneError: %s\n", e.what());
        std::abort();
    }
    return 0;
}
