#pragma once
// Game data on disk: the data folder, templates (object trees copied into scenes) and text assets.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class GameObject;
class Scene;

struct TextAsset {
    std::string Name; // file name without folder and extension
    std::string Text;
};

class Assets {
public:
    // $KICKRANGE_DATA_DIR, else ./data (or what --data chose).
    static const std::filesystem::path& DataDir();
    static void SetDataDir(std::filesystem::path dir);

    // data/templates/NAME.json, loaded once per process into the template store. Throws SceneError.
    static GameObject* Template(std::string_view name);
    // The template's name if `object` is a template root (as written in "@name" references), else "".
    static std::string TemplateName(const GameObject* object);
    static Scene& TemplateStore();

    // A text file under the data folder ("stages/room1.stage"); cached. Throws SceneError if missing.
    static std::shared_ptr<const TextAsset> Text(std::string_view relativePath);

    // Drop every cached asset (tests, a changed data folder).
    static void Clear();
};
