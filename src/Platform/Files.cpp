/*
 * Reads and atomically replaces whole files, picks and locks the per-user data folder, and writes
 * line-based output through stdio. A write goes to a temporary file beside its target and is
 * renamed over it at the end, so a failure before the rename leaves the old content in place;
 * temporaries orphaned by a killed process are swept separately. The chosen folder and the three
 * callbacks are file-level state shared by the static functions. A folder override has to be set
 * before the lock is taken, because the lock stays on the folder that was current then.
 */
#include "Platform/Files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Log.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace {
std::optional<fs::path> overridePath;
Files::WriteFault writeFault;
Files::ReadObserver readObserver;

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The file a write replaces: `path` itself, or the file its symbolic links lead to. Empty, with
// `why`, when that is not a regular file (or not there yet, which is fine: it is created).
fs::path LinkTarget(const fs::path& path, std::string& why) {
    fs::path at = path;
    // The hop limit ends a cycle such as a -> b -> a, which would otherwise loop forever.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A dangling link also ends here, with the missing file it names, so the write creates
        // that file and keeps the link.
        if (::lstat(at.c_str(), &st) != 0) return at; // a new file (or a folder that fails later)
        if (S_ISREG(st.st_mode)) return at;
        if (!S_ISLNK(st.st_mode)) {
            why = at.string() + " is " + KindOf(st.st_mode) + ", not a regular file; it is not replaced";
            return {};
        }
        std::error_code ec;
        fs::path next = fs::read_symlink(at, ec);
        if (ec) {
            why = "cannot read the link " + at.string() + ": " + ec.message();
            return {};
        }
        // A relative link counts from the folder holding the link, not the working directory:
        // /s/a.json -> ../b/x becomes /s/../b/x.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    why = path.string() + " goes through too many symbolic links";
    return {};
}
Files::WriteDone afterWrite;

// The first variable that is set and not empty wins; an empty one counts as unset. The working
// directory is the last resort.
fs::path DefaultDataPath() {
    if (const char* d = std::getenv("KICKRANGE_SAVE_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "kickrange";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/kickrange";
    return fs::current_path() / "kickrange-data";
}
} // namespace

// A failure to create the folder is not reported here; the path is returned anyway and the later
// open or write fails.
fs::path Files::PersistentDataPath() {
    fs::path p = overridePath ? *overridePath : DefaultDataPath();
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}

// Caches the folder per thread and rebuilds it only when its inputs change, so repeated calls skip
// the folder creation. The reference stays valid for the thread's life, but a later call on that
// thread may change what it holds.
const fs::path& Files::PersistentDataFolder() {
    thread_local fs::path folder;
    thread_local std::string from, now; // what the folder was worked out from, and is now
    now.clear();
    if (overridePath) {
        now = overridePath->native();
    } else {
        // Neither a path nor a variable can contain a NUL, so the leading one keeps this key apart
        // from a chosen folder's, and the separators keep "ab" + "" distinct from "a" + "b".
        now += '\0'; // no chosen folder: the environment decides
        for (const char* name : {"KICKRANGE_SAVE_DIR", "XDG_DATA_HOME", "HOME"}) {
            if (const char* v = std::getenv(name)) now += v;
            now += '\0';
        }
    }
    if (folder.empty() || now != from) {
        from = now;
        folder = PersistentDataPath();
    }
    return folder;
}

void Files::SetPersistentDataPath(fs::path path) {
    overridePath = std::move(path);
}

void Files::SetWriteFault(WriteFault fault) {
    writeFault = std::move(fault);
}

void Files::SetAfterWrite(WriteDone done) {
    afterWrite = std::move(done);
}

// An empty file gives an empty string, while one that cannot be opened gives nullopt. The observer
// sees only successful reads.
std::optional<std::string> Files::ReadAllText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    std::string text = ss.str();
    if (readObserver) readObserver(path, text);
    return text;
}

void Files::SetReadObserver(ReadObserver observer) {
    readObserver = std::move(observer);
}

bool Files::WriteAllTextAtomic(const fs::path& path, std::string_view text, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // A regular file or nothing at the path is the usual case, and costs one lstat; links and
    // anything else take the slow way.
    fs::path followed;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::string why;
        followed = LinkTarget(path, why);
        if (followed.empty()) return fail(why);
    }
    const fs::path& target = followed.empty() ? path : followed;
    // The folder and ".<name>.XXXXXX" beside the file, on the stack: saving should not allocate
    // (the background writer's thread included). A longer path could not be opened anyway.
    const std::string& full = target.native();
    // The longest addition is "./." plus ".XXXXXX" and the terminator, 11 bytes, so 16 leaves room
    // and neither snprintf below can truncate.
    if (full.size() + 16 > PATH_MAX) return fail("the path is too long: " + full);
    char dir[PATH_MAX], tmpl[PATH_MAX];
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos) {
        std::snprintf(dir, sizeof dir, ".");
        std::snprintf(tmpl, sizeof tmpl, "./.%s.XXXXXX", full.c_str());
    } else {
        // For /s/a.json the slash is at 2, giving "/s" and "/s/.a.json.XXXXXX". A file directly
        // under the root keeps one character, since an empty folder name could not be opened.
        const int folder = static_cast<int>(slash == 0 ? 1 : slash);
        std::snprintf(dir, sizeof dir, "%.*s", folder, full.c_str());
        std::snprintf(tmpl, sizeof tmpl, "%.*s.%s.XXXXXX", static_cast<int>(slash + 1), full.c_str(),
                      full.c_str() + slash + 1);
    }
    // mkstemp fills in the real name inside tmpl, which the cleanup and the rename then use. The
    // file sits in the target's folder because rename cannot cross file systems.
    int fd = ::mkstemp(tmpl);
    if (fd < 0)
        return fail(std::string("cannot create a temporary file in ") + dir + ": " + std::strerror(errno));
    auto cleanup = [&] { ::unlink(tmpl); };
    if (writeFault && writeFault(path)) {
        ::close(fd);
        cleanup();
        return fail("No space left on device (injected)");
    }
    const char* p = text.data();
    size_t left = text.size();
    // write may accept only part of the data, so the loop advances by what was taken, and a signal
    // interruption just retries.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Copied before close and unlink, which may overwrite errno.
            std::string why = std::strerror(errno);
            ::close(fd);
            cleanup();
            return fail("cannot write " + path.string() + ": " + why);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name
    // pointing at incomplete content.
    if (::fsync(fd) != 0) {
        std::string why = std::strerror(errno);
        ::close(fd);
        cleanup();
        return fail("cannot flush " + path.string() + ": " + why);
    }
    ::fchmod(fd, 0644);
    if (::close(fd) != 0) {
        cleanup();
        return fail("cannot close " + path.string());
    }
    if (::rename(tmpl, target.c_str()) != 0) {
        std::string why = std::strerror(errno);
        cleanup();
        return fail("cannot replace " + path.string() + ": " + why);
    }
    // Make the rename itself durable.
    int dfd = ::open(dir, O_RDONLY | O_DIRECTORY);
    // The file is already replaced by now, so failing to open the folder does not fail the write.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    // Gets the path the caller passed, not the link's target, and runs only after success.
    if (afterWrite) afterWrite(path);
    return true;
}

// For save.json this matches names like .save.json.aB3xY9. A temporary still being written looks
// the same, so call it only when no write to that path is under way.
void Files::RemoveStaleTemporaryFiles(const fs::path& path) {
    const std::string prefix = "." + path.filename().string() + ".";
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](unsigned char c) { return std::isalnum(c); }))
            continue;
        std::error_code removeError;
        // is_regular_file follows links, hence the separate symlink test.
        if (!it->is_regular_file(removeError) || it->is_symlink(removeError)) continue;
        if (fs::remove(it->path(), removeError))
            Log::Warning("Removed {}, left behind by a write that did not finish", it->path().string());
    }
}

bool Files::LockPersistentDataFolder(std::string* holder) {
#ifdef __EMSCRIPTEN__
    (void)holder; // one page, one store
    return true;
#else
    static int lockFd = -1; // held, never closed: the lock ends with the process
    // flock belongs to the open file, so a second open in this process would conflict with its own
    // lock.
    if (lockFd >= 0) return true;
    const fs::path file = PersistentDataPath() / "kickrange.lock";
    // Opened without O_TRUNC, since truncating before the lock is won would erase the holder's
    // process id. O_CLOEXEC keeps an executed child from inheriting the lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // No lock file can be made (a read-only folder): saves will fail there and say so.
        Log::Warning("Cannot lock the save folder with {}: {}", file.string(), std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Reading one byte less than the buffer keeps the text terminated; unreadable or empty
        // content yields 0 and the message says "another process".
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
        if (holder)
            *holder = "the save folder " + PersistentDataPath().string() + " is in use by " +
                      (pid > 0 ? "process " + std::to_string(pid) : std::string("another process")) +
                      " (another copy of the game); close it or choose another folder with --save-dir";
        return false;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Without truncation, "99\n" written over "12345\n" would leave "99\n45\n". A failure here
    // costs only the id in the message; the lock is still held.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
        Log::Warning("Cannot write the process id into {}", file.string());
    lockFd = fd;
    return true;
#endif
}

// A failed open leaves the stream null: WriteLine then returns false, and Flush and Close do
// nothing.
LineWriter::LineWriter(const fs::path& path, bool append) {
    file = std::fopen(path.c_str(), append ? "ab" : "wb");
}
LineWriter::~LineWriter() {
    Close();
}
LineWriter::LineWriter(LineWriter&& o) noexcept : file(o.file) {
    o.file = nullptr;
}
LineWriter& LineWriter::operator=(LineWriter&& o) noexcept {
    // Without this test a self-move would close the very stream it is about to keep.
    if (this != &o) {
        Close();
        file = o.file;
        o.file = nullptr;
    }
    return *this;
}
bool LineWriter::WriteLine(std::string_view line) {
    if (!file) return false;
    // True means stdio accepted the line; it may stay in the buffer until Flush or Close, and
    // neither forces it to disk.
    return std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fputc('\n', file) != EOF;
}
void LineWriter::Flush() {
    if (file) std::fflush(file);
}
void LineWriter::Close() {
    if (file) std::fclose(file);
    file = nullptr;
}
