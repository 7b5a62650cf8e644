/*
 * Gives storage tests a throwaway data folder, a tap on file writes and a forked child to run code
 * in. Setting up and tearing down the folder both clear the write fault and drop loaded stores, so
 * nothing cached passes from one test to the next. DataFolder and SaveCounter share the one
 * write-fault hook. A child's result travels back to the parent as JSON text over a pipe.
 */
#include "StorageTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace StorageTest {

DataFolder::DataFolder() {
    // mkdtemp overwrites the six X's in place, so the template must be a mutable string.
    std::string tmpl = (fs::temp_directory_path() / "kickrange-storage-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
    path = tmpl;
    Files::SetPersistentDataPath(path);
    Files::SetWriteFault(nullptr);
    UserData::ResetForTests();
    Prefs::Reload();
}

DataFolder::~DataFolder() {
    Files::SetWriteFault(nullptr);
    UserData::ResetForTests();
    Prefs::Reload();
    std::error_code ec;
    // A test may have taken away permissions, which would make the removal fail. The error_code
    // overloads keep the destructor from throwing.
    fs::permissions(path, fs::perms::owner_all, ec);
    fs::remove_all(path, ec);
}

void DataFolder::Write(const std::string& name, const std::string& text) const {
    std::ofstream out(path / name, std::ios::binary);
    out << text;
}

std::optional<std::string> DataFolder::Read(const std::string& name) const {
    return Files::ReadAllText(path / name);
}

Json DataFolder::ReadJson(const std::string& name) const {
    auto text = Read(name);
    EXPECT_TRUE(text) << name << " is missing";
    // EXPECT does not end the function, so an absent file returns a null value here.
    if (!text) return Json();
    Json j = Json::parse(*text, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << name << " is not JSON:\n" << *text;
    return j;
}

std::vector<std::string> DataFolder::Names() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

SaveCounter::SaveCounter() : count(std::make_shared<int>(0)) {
    Files::SetWriteFault([c = count](const fs::path& p) {
        if (p.filename() == "player-data.json") ++*c;
        return false;
    });
}

SaveCounter::~SaveCounter() {
    Files::SetWriteFault(nullptr);
}

ChildResult RunInChild(const std::function<Json()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        try {
            out = body().dump();
        } catch (const std::exception& e) {
            out = Json{{"exception", e.what()}}.dump();
        }
        for (size_t done = 0; done < out.size();) {
            ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    // Drain the pipe before waitpid: a child with a long report would block on a full pipe and
    // never exit.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildResult r;
    r.Exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A child killed before writing leaves empty text, which parses to a discarded value instead
    // of throwing.
    r.Report = Json::parse(text, nullptr, false);
    return r;
}

} // namespace StorageTest
