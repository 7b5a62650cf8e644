// The shipped clips are the sound generator's output: running scripts/make-sounds again writes every
// file in data/sounds byte for byte, and nothing ships that the generator does not make. A clip
// edited by hand, or a generator change whose clips were not written, shows here.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Wavs(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".wav") names.insert(e.path().filename().string());
    return names;
}
} // namespace

TEST(GeneratedSounds, TheShippedClipsAreWhatTheGeneratorWrites) {
    const fs::path out = fs::temp_directory_path() / ("kickrange-make-sounds-" + std::to_string(getpid()));
    fs::remove_all(out);
    const fs::path script = fs::path(KICKRANGE_SOURCE_DIR) / "scripts" / "make-sounds";
    FILE* p = ::popen(("python3 '" + script.string() + "' '" + out.string() + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(p);
    std::string output;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        output.append(buffer, n);
    ASSERT_EQ(::pclose(p), 0) << output;

    const fs::path shipped = DataDir() / "sounds";
    EXPECT_EQ(Wavs(out), Wavs(shipped));
    for (const std::string& name : Wavs(out)) {
        SCOPED_TRACE(name);
        if (!fs::exists(shipped / name)) continue; // reported above
        EXPECT_TRUE(Bytes(out / name) == Bytes(shipped / name)) << "differs from what make-sounds writes";
    }
    fs::remove_all(out);
}
