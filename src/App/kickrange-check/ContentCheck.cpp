/*
 * Loads a data folder through the game's own loaders and gathers what is wrong as findings instead
 * of stopping at the first. A run goes through layers, templates and scenes, then walks the object
 * trees of both, and ends with the stage scripts that no room used. Rooms lead to their scripts,
 * and the names in a parsed script are looked up in the room that plays it. Findings go through
 * one function that drops repeats, and the set of scripts met in rooms decides what is left for
 * the last step.
 */
#include "ContentCheck.h"

#include "Core/GameManager.h"
#include "Core/Util.h"
#include "Logic/Commands/HideTarget.h"
#include "Logic/Commands/MoveCamera.h"
#include "Logic/Commands/ShowTarget.h"
#include "Logic/Commands/Transition.h"
#include "Logic/Commands/Tutorial.h"
#include "Logic/ParsingException.h"
#include "Logic/Stage.h"
#include "Platform/Assets.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/Layers.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/SceneLoader.h"
#include "Platform/UI/Image.h"
#include "Platform/Utf8.h"
#include "Shooting/BallLauncher.h"
#include "Shooting/BallProjectile.h"
#include "Targets/BallTarget.h"
#include "Targets/PositionSlider.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <fmt/format.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

namespace fs = std::filesystem;

std::string ContentFinding::Text() const {
    std::string where = File;
    if (Line > 0) where += ":" + std::to_string(Line);
    if (!Object.empty()) where += fmt::format(": object '{}'", Object);
    if (!Field.empty()) where += fmt::format(": field '{}'", Field);
    return where + ": error: " + Message;
}

namespace {
// The tags and layer the game's components look for on what the templates make.
constexpr const char* StrikeTag = "Target"; // the electro ball's strike
constexpr const char* BallTag = "BALL";     // buttons in rooms
// Texture names the renderer makes itself.
const std::set<std::string, std::less<>> BuiltInTextures = {"", "white", "checker", "dash", "circle"};

// Holds the state of one run. Run() moves the report out at the end, so a checker is good for a
// single call.
class Checker {
public:
    explicit Checker(fs::path dir) : dataDir(std::move(dir)) {}

    ContentReport Run() {
        // The data folder, the audio clip cache and the scene list are process-wide, so they are
        // set up anew before anything is loaded.
        Assets::SetDataDir(dataDir);
        AudioClip::ClearCache();
        SceneList::Reload();
        try {
            Layers::LoadFromDataDir();
            CheckLayers();
        } catch (const SceneError& e) {
            // The game refuses to start on it; the rest of the folder is still checked.
            AddLoadError(e.what());
        }
        // Loading comes before the walks below: the template walk goes over the roots in the
        // template store, and the scene walk over the scenes kept in the list.
        LoadTemplates();
        LoadScenes();
        for (GameObject* root : Assets::TemplateStore().Roots())
            CheckTree(*root, TemplateFile(root));
        for (const Loaded& s : scenes)
            for (GameObject* root : s.scene->Roots())
                CheckTree(*root, s.file);
        // This has to follow the tree walks, because checking the rooms is what fills
        // scriptsPlayed. Run earlier, it would treat the rooms' scripts as loose ones.
        CheckLooseScripts();
        report.Rooms = static_cast<int>(roomsChecked);
        // A member is not moved out by a plain return, so the move is spelled out to avoid copying
        // the findings.
        return std::move(report);
    }

private:
    // The scene is kept together with its display path, because its objects are walked only after
    // all scenes have been loaded and findings need the file name then.
    struct Loaded {
        std::unique_ptr<Scene> scene;
        std::string file;
    };

    std::string Display(const fs::path& relative) const { return (dataDir / relative).string(); }
    std::string TemplateFile(const GameObject* root) const {
        return Display(fs::path("templates") / (Assets::TemplateName(root) + ".json"));
    }

    // The file of the top of `o`'s tree: a template file, or the scene being checked.
    std::string FileOf(const GameObject& o, const std::string& sceneFile) const {
        const Transform* t = &o.transform();
        while (t->Parent())
            t = t->Parent();
        const GameObject* root = t->Owner();
        // Templates are told apart by the scene that owns their root. Anything else is taken to
        // belong to the tree being walked, so callers must pass that tree's own file.
        return root->GetScene() == &Assets::TemplateStore() ? TemplateFile(root) : sceneFile;
    }

    void Add(ContentFinding f) {
        // One fault reached from several places (a template copied into two scenes) is told once.
        const std::string key = f.Text();
        // The whole text is compared, so two findings that differ only in line or object path are
        // both kept. The first one keeps its place in the report.
        if (!seen.insert(key).second) return;
        report.Findings.push_back(std::move(f));
    }

    // Loader messages read "FILE: object 'PATH': field 'FIELD': WHAT"; the object and field may be
    // missing.
    void AddLoadError(const std::string& message) {
        ContentFinding f;
        // The split needs a colon followed by a space, so the colon of a drive letter such as
        // "C:\data" does not end the file name. A message without such a split is kept whole, with
        // no file.
        size_t at = message.find(": ");
        if (at == std::string::npos) {
            f.Message = message;
            Add(std::move(f));
            return;
        }
        f.File = message.substr(0, at);
        at += 2;
        // Takes one quoted part and moves past it. In "a.json: object 'Room/Door': field 'Tag':
        // unknown", the object becomes "Room/Door", and adding 3 for the quote, colon and space
        // puts the position at "field". When the key is absent or its quote is not closed, the
        // position stays, so the text ends up in the message instead of being lost.
        const auto part = [&](std::string_view key, std::string& out) {
            if (message.compare(at, key.size(), key) != 0) return;
            const size_t close = message.find("': ", at + key.size());
            if (close == std::string::npos) return;
            out = message.substr(at + key.size(), close - at - key.size());
            at = close + 3;
        };
        part("object '", f.Object);
        part("field '", f.Field);
        f.Message = message.substr(at);
        Add(std::move(f));
    }

    void CheckLayers() {
        const int targets = Layers::NameToLayer("Targets");
        // The number is compiled into BallTarget while the name comes from the data, so the two
        // have to agree. Findings are filled by position here and below: file, line (0 for none),
        // object path, field, message.
        if (targets != BallTarget::TargetLayer)
            Add({Display("layers.json"), 0, "", "Targets",
                 fmt::format("the layer \"Targets\" is {}, but balls look for targets on layer {}", targets,
                             BallTarget::TargetLayer)});
    }

    void LoadTemplates() {
        const fs::path folder = dataDir / "templates";
        std::error_code ec;
        std::vector<std::string> names;
        // The error code form keeps a missing folder from throwing: the loop simply ends and no
        // names are collected. A file "templates/ui/Button.json" yields the name "ui/Button", with
        // forward slashes on each platform.
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json")
                names.push_back(fs::relative(it->path(), folder).replace_extension().generic_string());
        // Directory order is unspecified, so sorting keeps the findings in the same order from run
        // to run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            try {
                Assets::Template(name);
                // Reached only when the template loaded without throwing, so the count leaves out
                // the failed ones.
                ++report.Templates;
            } catch (const SceneError& e) {
                AddLoadError(e.what());
            }
        }
    }

    void LoadScenes() {
        std::vector<SceneEntry> entries;
        try {
            entries = SceneList::Entries();
        } catch (const SceneError& e) {
            AddLoadError(e.what());
            // Without a scene list there are no scenes to walk, but the templates and the loose
            // scripts are still checked.
            return;
        }
        for (const SceneEntry& entry : entries) {
            Loaded s{std::make_unique<Scene>(nullptr, entry.Name), Display(entry.File)};
            try {
                SceneLoader::LoadFile(*s.scene, dataDir / entry.File);
            } catch (const SceneError& e) {
                AddLoadError(e.what());
                // A scene that fails to load is dropped with whatever it had built so far, so its
                // rooms are not visited. Scripts that only those rooms play are then parsed as
                // loose ones, without the check of their names.
                continue;
            }
            ++report.Scenes;
            scenes.push_back(std::move(s));
        }
    }

    // ---- what the objects of one tree make ----

    void CheckTree(GameObject& root, const std::string& sceneFile) {
        // Components are collected by kind from the whole tree, so an object that carries several
        // of them gets the checks for each. The file is worked out per object and not once per
        // tree.
        std::vector<SpawnerRoom*> rooms;
        root.GetComponentsInChildren<SpawnerRoom>(rooms, true);
        for (SpawnerRoom* room : rooms)
            CheckRoom(*room, FileOf(*room->gameObject(), sceneFile));
        std::vector<BallTarget*> targets;
        root.GetComponentsInChildren<BallTarget>(targets, true);
        for (BallTarget* t : targets)
            CheckTarget(*t, FileOf(*t->gameObject(), sceneFile));
        std::vector<BallProjectile*> balls;
        root.GetComponentsInChildren<BallProjectile>(balls, true);
        for (BallProjectile* b : balls)
            CheckBall(*b, FileOf(*b->gameObject(), sceneFile));
        CheckTextures(root, sceneFile);
        std::vector<AudioSource*> sources;
        root.GetComponentsInChildren<AudioSource>(sources, true);
        for (AudioSource* s : sources) {
            // An unknown mixer group does not silence the sound; it only puts it out of reach of
            // the player's settings, which is easy to miss by ear.
            if (!AudioSystem::IsSettingsGroup(s->MixerGroup))
                Add({FileOf(*s->gameObject(), sceneFile), 0, s->gameObject()->Path(), "MixerGroup",
                     fmt::format("the mixer group \"{}\" is none the sound settings reach (\"Effects\", "
                                 "\"Music\", \"Voice\" or none): mute and volume leave this sound alone",
                                 s->MixerGroup)});
            // A misspelt group ducks nothing: the sting would play over the ambience at full level.
            if (!s->DuckGroup.empty() && !AudioSystem::IsSettingsGroup(s->DuckGroup))
                Add({FileOf(*s->gameObject(), sceneFile), 0, s->gameObject()->Path(), "DuckGroup",
                     fmt::format("the group \"{}\" to duck is no mixer group (\"Effects\", \"Music\" or "
                                 "\"Voice\")",
                                 s->DuckGroup)});
        }
    }

    void CheckTarget(BallTarget& target, const std::string& file) {
        std::vector<Collider*> colliders;
        target.gameObject()->GetComponentsInChildren<Collider>(colliders, true);
        // One fitting collider is enough, and the layer and the tag may be on different ones. A
        // target with no colliders fails both tests and gets two findings.
        const auto any = [&](auto&& test) { return std::any_of(colliders.begin(), colliders.end(), test); };
        const std::string path = target.gameObject()->Path();
        if (!any([](Collider* c) { return c->gameObject()->Layer() == BallTarget::TargetLayer; }))
            Add({file, 0, path, "layer",
                 fmt::format("no collider of this target is on the layer \"{}\" ({}): kicked balls fly "
                             "through it",
                             Layers::LayerToName(BallTarget::TargetLayer), BallTarget::TargetLayer)});
        if (!any([](Collider* c) { return c->gameObject()->CompareTag(StrikeTag); }))
            Add({file, 0, path, "tag",
                 fmt::format("no collider of this target is tagged \"{}\": electro balls never strike it",
                             StrikeTag)});
    }

    void CheckBall(BallProjectile& ball, const std::string& file) {
        std::vector<Collider*> colliders;
        ball.gameObject()->GetComponentsInChildren<Collider>(colliders, true);
        // Unlike a target, a ball needs the tag on each solid collider, and each one without it
        // gets its own finding. Triggers are passed over, and a ball without colliders gives none.
        for (Collider* c : colliders)
            if (!c->IsTrigger && !c->gameObject()->CompareTag(BallTag))
                Add({file, 0, c->gameObject()->Path(), "tag",
                     fmt::format("the ball's collider is not tagged \"{}\": buttons never see the ball",
                                 BallTag)});
    }

    void CheckTexture(const std::string& name, const std::string& file, const GameObject& o,
                      const std::string& field) {
        // The empty name is in this set, so a component with no texture passes.
        if (BuiltInTextures.contains(name)) return;
        std::error_code ec;
        const fs::path png = dataDir / "textures" / (name + ".png");
        // A name with ".." is reported as missing without looking at the disk, even if such a file
        // exists outside the textures folder. A name like "ui/coin" is fine and leads to
        // "textures/ui/coin.png".
        if (name.find("..") == std::string::npos && fs::is_regular_file(png, ec)) {
            // The failure reason used in the message is the image library's last one, so it has to
            // be read right after this attempt, before another image is loaded.
            if (!ImageReads(png))
                Add({file, 0, o.Path(), field,
                     fmt::format("the texture '{}' (textures/{}.png) is not an image the game can read ({}); "
                                 "it is drawn white",
                                 name, name, stbi_failure_reason() ? stbi_failure_reason() : "unknown")});
            return;
        }
        Add({file, 0, o.Path(), field,
             fmt::format("no texture '{}' (textures/{}.png); it is drawn white", name, name)});
    }

    void CheckTextures(GameObject& root, const std::string& sceneFile) {
        std::vector<Component*> all;
        root.GetComponentsInChildren<Component>(all, true);
        for (Component* c : all) {
            const GameObject& o = *c->gameObject();
            const std::string file = FileOf(o, sceneFile);
            // The first matching cast wins. Mesh renderers are handled inside this branch because
            // they need both their shared material and the materials of their model parts checked.
            // Empty names in model materials are skipped.
            if (auto* r = dynamic_cast<Renderer*>(c)) {
                if (const auto& m = r->SharedMaterial())
                    for (const Material::TextureProperty& t : m->Textures())
                        CheckTexture(t.Texture, file, o,
                                     t.Name == "_BumpMap" ? "Material.NormalMap" : "Material.Texture");
                // A model's materials name their textures too (from the file or the scene).
                if (auto* mr = dynamic_cast<MeshRenderer*>(r); mr && mr->GetModel())
                    for (const ModelMaterial& mm : mr->PartMaterials())
                        for (const auto& [name, field] :
                             {std::pair{&mm.Texture, ".Texture"}, std::pair{&mm.NormalMap, ".NormalMap"}})
                            if (!name->empty())
                                CheckTexture(*name, file, o, "Model.Materials." + mm.Name + field);
            } else if (auto* image = dynamic_cast<Image*>(c)) {
                CheckTexture(image->Sprite, file, o, "Sprite");
            } else if (auto* game = dynamic_cast<GameManager*>(c)) {
                for (size_t i = 0; i < game->ballTypes.size(); ++i) {
                    CheckTexture(game->ballTypes[i].Icon, file, o, fmt::format("ballTypes[{}].Icon", i));
                    // A price of 0 passes as a free ball; only values from -1 down are reported.
                    if (game->ballTypes[i].Price < 0)
                        Add({file, 0, o.Path(), fmt::format("ballTypes[{}].Price", i),
                             fmt::format("the price {} is below 0: the shop would hand out Dukats",
                                         game->ballTypes[i].Price)});
                }
                CheckSurvivalRooms(*game, file, o);
            } else if (auto* target = dynamic_cast<BallTarget*>(c)) {
                for (size_t i = 0; i < target->bonusIcons.size(); ++i)
                    CheckTexture(target->bonusIcons[i].Icon, file, o, fmt::format("bonusIcons[{}].Icon", i));
            } else if (auto* launcher = dynamic_cast<BallLauncher*>(c)) {
                CheckTexture(launcher->iconKick, file, o, "iconKick");
                CheckTexture(launcher->iconCancel, file, o, "iconCancel");
            }
        }
    }

    // Only in a scene: a template's manager gets its rooms where it is placed.
    void CheckSurvivalRooms(const GameManager& game, const std::string& file, const GameObject& o) {
        // The object's scene decides this, not the file name, so a manager placed in a scene is
        // checked even when it came from a template.
        if (game.Mode != GameMode::Survival || o.GetScene() == &Assets::TemplateStore()) return;
        // An empty list gives this one finding and the loop below then has nothing to do.
        // Otherwise each null entry is reported with its index.
        if (game.SurvivalData.empty())
            Add({file, 0, o.Path(), "SurvivalData",
                 "the survival room list is empty: survival would wait for a room that never comes"});
        for (size_t i = 0; i < game.SurvivalData.size(); ++i)
            if (!game.SurvivalData[i])
                Add({file, 0, o.Path(), fmt::format("SurvivalData[{}]", i), "names no room of the scene"});
    }

    static bool ImageReads(const fs::path& png) {
        int w = 0, h = 0, n = 0;
        // The image is decoded in full, so damage past the header is found as well. The 4 asks for
        // four channels whatever the file holds. The pixels are freed at once, since only success
        // matters here.
        unsigned char* pixels = stbi_load(png.string().c_str(), &w, &h, &n, 4);
        if (!pixels) return false;
        stbi_image_free(pixels);
        return true;
    }

    // Text that is not UTF-8 shows as U+FFFD in the game and its reports: one finding per line.
    void CheckUtf8(const std::string& file, const std::string& text) {
        int line = 1;
        for (size_t at = 0; at < text.size();) {
            // The last line may have no line break; find then returns npos and the minimum turns
            // it into the end of the text. The next start is past the size, which ends the loop.
            const size_t end = std::min(text.find('\n', at), text.size());
            // The search is limited to one line, so the offset counts from that line's start. A
            // bad byte right after "ab" is found at offset 2 and reported as byte 3. Later bad
            // bytes on the same line are not reported.
            if (const size_t bad = Utf8::FirstInvalid(std::string_view(text).substr(at, end - at));
                bad != std::string_view::npos)
                Add({file, line, "", "",
                     fmt::format("the line is not valid UTF-8 (byte {} of the line); it shows as U+FFFD",
                                 bad + 1)});
            at = end + 1;
            ++line;
        }
    }

    // ---- rooms and their scripts ----

    void CheckRoom(SpawnerRoom& room, const std::string& file) {
        // Counted before the early returns below, so rooms without a script count too.
        ++roomsChecked;
        const std::string path = room.gameObject()->Path();
        {
            // The capture lives only inside these braces, so messages logged by the later checks
            // are not blamed on the room's indexing. Information lines are ignored.
            LogCapture log; // duplicate spawner indexes are logged while indexing
            room.DoIndexing();
            for (const LogLine& line : log.Lines())
                if (line.Level != LogLevel::Information) Add({file, 0, path, "", line.Text});
        }
        if (!room.ShootingSpot)
            Add({file, 0, path, "ShootingSpot",
                 "the room has no shooting spot (a RoomMarker inside it, or ShootingSpot): the player is not "
                 "moved into it"});
        for (TargetSpawner* spawner : room.AllSpawners()) {
            if (spawner->targetTemplates.empty())
                Add({file, 0, spawner->gameObject()->Path(), "targetTemplates",
                     "the spawner has no target template: it never shows a target"});
            for (size_t i = 0; i < spawner->targetTemplates.size(); ++i) {
                // An empty reference and a template without a BallTarget have the same effect in
                // play, so they share one finding, which names the index.
                GameObject* t = spawner->targetTemplates[i].Get();
                if (!t || !t->GetComponentInChildren<BallTarget>(true))
                    Add({file, 0, spawner->gameObject()->Path(), fmt::format("targetTemplates[{}]", i),
                         "the target template has no BallTarget: nothing can hit it"});
            }
        }
        if (room.stageData.empty() && !room.StageAsset) {
            Add({file, 0, path, "stageData", "the room has no stage script"});
            return;
        }
        std::shared_ptr<const TextAsset> text;
        try {
            text = Assets::Text(room.stageData);
        } catch (const SceneError&) {
            Add({file, 0, path, "stageData",
                 fmt::format("no stage script '{}' in the data folder", room.stageData)});
            return;
        }
        // The path is normalised so that it equals the one CheckLooseScripts builds:
        // "stages/./a.stage" becomes "stages/a.stage". It is recorded before parsing, so a script
        // that fails to parse is not parsed again as a loose one.
        scriptsPlayed.insert(fs::path(room.stageData).lexically_normal().generic_string());
        const std::string scriptFile = Display(room.stageData);
        // A script shared by several rooms is parsed for each of them, because its names must be
        // checked against each room. The repeated parser findings are dropped in Add, while name
        // findings carry the room and stay separate.
        std::unique_ptr<Stage> stage = ParseScript(scriptFile, *text);
        if (stage) CheckNames(*stage, room, scriptFile, file);
    }

    // A full parse as the game makes it at start-up, with the messages the parser logs.
    std::unique_ptr<Stage> ParseScript(const std::string& file, const TextAsset& text) {
        // Done before the parse, so bad bytes are reported even when the parser throws.
        CheckUtf8(file, text.Text);
        std::unique_ptr<Stage> stage;
        LogCapture log;
        try {
            stage = std::make_unique<Stage>(nullptr, text.Name, text.Text, StageParseMode::Full);
        } catch (const ParsingException& e) {
            const std::string what = e.what();
            // Only the first line of the exception text is kept; with no line break, find gives
            // npos and substr returns it all. Messages logged before the exception are not
            // reported.
            Add({file, e.LineNumber(), "", "", what.substr(0, what.find('\n'))});
            return nullptr;
        }
        // Logged messages carry no line number, so it is worked out from the name they quote.
        for (const LogLine& line : log.Lines())
            if (line.Level != LogLevel::Information)
                Add({file, LineNaming(text.Text, line.Text), "", "", line.Text});
        if (!stage->RootSequence)
            Add({file, 1, "", "", "no 'Sequence start:' section: the stage throws when it is played"});
        return stage;
    }

    // The first line holding the name quoted in a parser message, so an unknown effect points at its
    // line; 0 when none does.
    static int LineNaming(const std::string& script, const std::string& message) {
        // The last quoted part is taken: "unknown effect 'Boom'" gives Boom. A message with no
        // closed pair or with nothing between the quotes gives 0, and Text() then prints no line
        // number. The test for position 0 keeps close - 1 from wrapping around.
        const size_t close = message.rfind('\'');
        const size_t open =
            close == std::string::npos || close == 0 ? std::string::npos : message.rfind('\'', close - 1);
        if (open == std::string::npos || close <= open + 1) return 0;
        const std::string name = message.substr(open + 1, close - open - 1);
        int number = 1;
        for (size_t at = 0; at <= script.size(); ++number) {
            const size_t end = std::min(script.find('\n', at), script.size());
            const std::string_view line(script.data() + at, end - at);
            // Only whole words count: Boom is not found in "BoomBig", and the search goes on one
            // character further. A word may start the line or follow a space or tab, and may end
            // at the line's end, a space or the carriage return of a Windows line break.
            for (size_t p = line.find(name); p != std::string_view::npos; p = line.find(name, p + 1)) {
                const bool startOk = p == 0 || line[p - 1] == ' ' || line[p - 1] == '\t';
                const bool endOk = p + name.size() == line.size() || line[p + name.size()] == ' ' ||
                                   line[p + name.size()] == '\r';
                if (startOk && endOk) return number;
            }
            at = end + 1;
        }
        return 0;
    }

    void CheckNames(const Stage& stage, SpawnerRoom& room, const std::string& file,
                    const std::string& roomFile) {
        const std::string roomName = room.gameObject()->Name();
        const std::string inRoom = fmt::format("room '{}' ({})", roomName, roomFile);
        GameObject* roomObject = room.gameObject();
        // The walk is depth first: an element is checked, then its children. It is a std::function
        // because the lambda has to call itself by name.
        std::function<void(const ASeqenceElement*)> visit = [&](const ASeqenceElement* e) {
            // Sections the script does not have arrive here as null pointers, so the calls below
            // need no tests of their own.
            if (!e) return;
            const int line = e->SourceLine();
            const auto spawner = [&](const std::string& tag, const char* what) {
                if (!room.GetSpawner(tag))
                    Add({file, line, "", "",
                         fmt::format("{} '{}' names no spawner of {}", what, tag, inRoom)});
            };
            if (auto* show = dynamic_cast<const ShowTarget*>(e)) spawner(show->TargetTag, "target");
            if (auto* hide = dynamic_cast<const HideTarget*>(e)) spawner(hide->TargetTag, "target");
            if (auto* tutorial = dynamic_cast<const Tutorial*>(e))
                spawner(tutorial->TargetTag, "tutorial target");
            // A move back to the room's start names no object, so there is nothing to look up.
            if (auto* move = dynamic_cast<const MoveCamera*>(e); move && !move->RoomStart())
                if (!Util::FindInDescendants(roomObject, move->ObjectName()))
                    Add({file, line, "", "",
                         fmt::format("camera target '{}' is no object of {}", move->ObjectName(), inRoom)});
            if (auto* transition = dynamic_cast<const Transition*>(e)) {
                GameObject* o = Util::FindInDescendants(roomObject, transition->ObjectName());
                // The three tests below build on each other: the object must exist before its
                // slider is asked for, and the slider before its state. Only the first that fails
                // is reported.
                auto* slider = o ? o->GetComponent<PositionSlider>() : nullptr;
                if (!o)
                    Add({file, line, "", "",
                         fmt::format("transition object '{}' is no object of {}", transition->ObjectName(),
                                     inRoom)});
                else if (!slider)
                    Add({file, line, "", "",
                         fmt::format("transition object '{}' of {} has no PositionSlider",
                                     transition->ObjectName(), inRoom)});
                else if (!slider->HasState(transition->TargetState()))
                    Add({file, line, "", "",
                         fmt::format("transition object '{}' of {} has no state '{}'",
                                     transition->ObjectName(), inRoom, transition->TargetState())});
            }
            for (const auto& child : e->Children())
                visit(child.get());
        };
        for (const ASeqenceElement* section :
             {stage.SetupSequence.get(), stage.FirstTimeSequence.get(), stage.RootSequence.get(),
              stage.WinSequence.get(), stage.FailSequence.get()})
            visit(section);
        // Custom sequences are walked directly from the map, so a wrong name is found even in one
        // that nothing in the script calls.
        for (const auto& [name, sequence] : stage.CustomSequences)
            visit(sequence.get());
    }

    // Scripts no room plays (examples, drafts) still parse in full; their names have no room to meet.
    void CheckLooseScripts() {
        const fs::path folder = dataDir / "stages";
        std::error_code ec;
        std::vector<std::string> files;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".stage")
                files.push_back(fs::relative(it->path(), dataDir).lexically_normal().generic_string());
        std::sort(files.begin(), files.end());
        // Counts the stage files found in the folder, including those already checked through a
        // room.
        report.Scripts = static_cast<int>(files.size());
        for (const std::string& relative : files) {
            if (scriptsPlayed.contains(relative)) continue;
            try {
                // Only the findings matter here, so the parsed stage is thrown away. The text
                // stays alive until the call returns, because the temporary pointer lasts for the
                // whole expression.
                ParseScript(Display(relative), *Assets::Text(relative));
            } catch (const SceneError& e) {
                AddLoadError(e.what());
            }
        }
    }

    fs::path dataDir;
    ContentReport report;
    // Owns the objects that the tree walks visit, so it must not be emptied before they are done.
    std::vector<Loaded> scenes;
    std::set<std::string> seen;
    std::set<std::string> scriptsPlayed;
    // Counts rooms in templates as well as in scenes, so it can be higher than the number of rooms
    // a player can enter.
    size_t roomsChecked = 0;
};
} // namespace

// Each call starts with a fresh checker, so no findings carry over. The process-wide data folder
// stays set to this one afterwards.
ContentReport ContentCheck::Run(const fs::path& dataDir) {
    return Checker(dataDir).Run();
}
