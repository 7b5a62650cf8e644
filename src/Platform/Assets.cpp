/*
 * Loads templates and texts from the data directory on first request and serves them from caches
 * afterwards. Template objects live in one scene of their own, and two maps link names and roots
 * in both directions. The state sits in a single Store, and Clear empties the caches while the
 * scene object itself stays.
 */
#include "Platform/Assets.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Files.h"
#include "Platform/Scene.h"
#include "Platform/SceneLoader.h"

#include <cstdlib>
#include <map>

namespace fs = std::filesystem;

namespace {
struct Store {
    fs::path dataDir;
    bool dataDirSet = false;
    std::unique_ptr<Scene> templates;
    std::map<std::string, GameObject*, std::less<>> templateByName;
    std::map<const GameObject*, std::string> nameByTemplate;
    std::map<std::string, std::shared_ptr<const TextAsset>, std::less<>> texts;
    std::vector<std::string> loading; // templates being loaded, to catch a template that contains itself
};
Store& S() {
    static Store s;
    return s;
}
} // namespace

const fs::path& Assets::DataDir() {
    Store& s = S();
    if (!s.dataDirSet) {
        const char* env = std::getenv("KICKRANGE_DATA_DIR");
        // An empty variable counts as unset and gives "data", relative to the working directory.
        s.dataDir = env && *env ? fs::path(env) : fs::path("data");
        s.dataDirSet = true;
    }
    return s.dataDir;
}

void Assets::SetDataDir(fs::path dir) {
    // The cached entries came from the old directory, so they are dropped before the path changes.
    Clear();
    S().dataDir = std::move(dir);
    S().dataDirSet = true;
}

Scene& Assets::TemplateStore() {
    Store& s = S();
    if (!s.templates) s.templates = std::make_unique<Scene>(nullptr, "templates");
    return *s.templates;
}

GameObject* Assets::Template(std::string_view name) {
    Store& s = S();
    if (auto it = s.templateByName.find(name); it != s.templateByName.end()) return it->second;
    if (name.empty() || name.find("..") != std::string_view::npos)
        throw SceneError("bad template name '" + std::string(name) + "'");
    // If a contains b and b contains a, `loading` holds a and b when a is asked for again, and
    // this throws instead of recursing without end.
    for (auto& l : s.loading)
        if (l == name) throw SceneError("template '" + std::string(name) + "' contains itself");
    s.loading.emplace_back(name);
    fs::path file = DataDir() / "templates" / (std::string(name) + ".json");
    GameObject* root;
    try {
        root = SceneLoader::LoadTemplateFile(TemplateStore(), file);
    } catch (...) {
        // Without this a failed load would leave its name behind, and the next attempt would be
        // reported as a template containing itself.
        s.loading.pop_back();
        throw;
    }
    s.loading.pop_back();
    s.templateByName.emplace(std::string(name), root);
    s.nameByTemplate[root] = std::string(name);
    return root;
}

std::string Assets::TemplateName(const GameObject* object) {
    auto& m = S().nameByTemplate;
    auto it = m.find(object);
    return it == m.end() ? "" : it->second;
}

std::shared_ptr<const TextAsset> Assets::Text(std::string_view relativePath) {
    Store& s = S();
    if (auto it = s.texts.find(relativePath); it != s.texts.end()) return it->second;
    fs::path file = DataDir() / fs::path(relativePath);
    auto text = Files::ReadAllText(file);
    if (!text) throw SceneError(file.string() + ": cannot read the file");
    // The asset is named by the file name without folder and extension: "x/one.txt" becomes "one".
    auto asset =
        std::make_shared<TextAsset>(TextAsset{fs::path(relativePath).stem().string(), std::move(*text)});
    s.texts.emplace(std::string(relativePath), asset);
    return asset;
}

// Template pointers handed out earlier must not be used after this. Texts are shared, so a holder
// keeps its copy alive.
void Assets::Clear() {
    Store& s = S();
    s.templateByName.clear();
    s.nameByTemplate.clear();
    s.texts.clear();
    if (s.templates) s.templates->DestroyAll();
}

GameObject* LoadTemplateRoot(std::string_view name) {
    return Assets::Template(name);
}

bool IsTemplateObject(const GameObject* o) {
    return o && o->GetScene() == &Assets::TemplateStore();
}

// `o` must not be null: an object that is not a template root falls back to its own name.
std::string TemplateNameOf(const GameObject* o) {
    std::string n = Assets::TemplateName(o);
    return n.empty() ? o->Name() : n;
}
