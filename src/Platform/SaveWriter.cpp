#include "Platform/SaveWriter.h"

#include "Platform/Files.h"
#include "Platform/Log.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {
struct FileState {
    // The newest text not yet being written, and the one being written; the two buffers trade
    // places, so a warm save copies its text without allocating.
    std::string waiting, written;
    SaveWriter::Producer producer; // makes the waiting text on the writer's thread, when set
    bool hasWaiting = false;
    bool writing = false;
    std::string lastError; // of the last finished write; empty when it went through
};

class Worker {
public:
    ~Worker() { Stop(false); } // at exit the log may be gone already

    void Start() {
        std::lock_guard lock(mutex);
        if (thread.joinable()) return;
        stopping = false;
        thread = std::thread([this] { Run(); });
    }

    // Waits for the queue, then ends the thread. A failure no later save heard about is told here.
    void Stop(bool tellFailures = true) {
        Flush();
        if (tellFailures) {
            std::lock_guard lock(mutex);
            for (auto& [path, f] : files)
                if (!f.lastError.empty()) {
                    Log::Error("Could not save {}: {}", path.string(), f.lastError);
                    f.lastError.clear();
                }
        }
        {
            std::lock_guard lock(mutex);
            if (!thread.joinable()) return;
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    bool Queue(const std::filesystem::path& path, std::string_view text, std::string* error) {
        bool ok = true;
        {
            std::lock_guard lock(mutex);
            FileState& f = files[path];
            if (!f.lastError.empty()) {
                ok = false;
                if (error) *error = f.lastError;
                f.lastError.clear(); // reported once; the next write may go through
            }
            f.waiting.assign(text); // merges into any write still waiting
            f.producer = nullptr;
            f.hasWaiting = true;
        }
        wake.notify_all();
        return ok;
    }

    bool Queue(const std::filesystem::path& path, SaveWriter::Producer produce, std::string* error) {
        bool ok = true;
        SaveWriter::Producer replaced; // released outside the lock: it may hold a large snapshot
        {
            std::lock_guard lock(mutex);
            FileState& f = files[path];
            if (!f.lastError.empty()) {
                ok = false;
                if (error) *error = f.lastError;
                f.lastError.clear();
            }
            replaced = std::move(f.producer);
            f.producer = std::move(produce);
            f.hasWaiting = true;
        }
        wake.notify_all();
        return ok;
    }

    void Prepare(const std::filesystem::path& path, std::size_t bytes) {
        std::lock_guard lock(mutex);
        FileState& f = files[path];
        f.waiting.reserve(bytes);
        if (!f.writing) f.written.reserve(bytes); // the writer's own while it writes
    }

    void Flush() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] {
            for (auto& [path, f] : files)
                if (f.hasWaiting || f.writing) return !thread.joinable(); // nothing will write it
            return true;
        });
    }

    bool Running() {
        std::lock_guard lock(mutex);
        return thread.joinable();
    }

private:
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            auto next = files.end();
            for (auto it = files.begin(); it != files.end(); ++it)
                if (it->second.hasWaiting && !it->second.writing) {
                    next = it;
                    break;
                }
            if (next == files.end()) {
                if (stopping) return;
                wake.wait(lock);
                continue;
            }
            FileState& f = next->second;
            SaveWriter::Producer produce = std::move(f.producer);
            f.producer = nullptr;
            if (!produce) f.written.swap(f.waiting);
            f.hasWaiting = false;
            f.writing = true;
            const std::filesystem::path& path = next->first; // map nodes stay put
            lock.unlock();
            if (produce) {
                f.written.clear();
                produce(f.written);
                produce = nullptr; // the snapshot goes before the slow part
            }
            std::string why;
            const bool ok = Files::WriteAllTextAtomic(path, f.written, &why);
            lock.lock();
            f.writing = false;
            f.lastError = ok ? std::string() : (why.empty() ? std::string("the write failed") : why);
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    std::map<std::filesystem::path, FileState> files;
    std::thread thread;
    bool stopping = false;
};

Worker& TheWorker() {
    static Worker worker; // its destructor waits for the last write at exit
    return worker;
}
} // namespace

void SaveWriter::SetBackground(bool on) {
    if (on)
        TheWorker().Start();
    else
        TheWorker().Stop();
}

bool SaveWriter::Background() {
    return TheWorker().Running();
}

bool SaveWriter::Write(const std::filesystem::path& path, std::string_view text, std::string* error) {
    Worker& w = TheWorker();
    if (!w.Running()) return Files::WriteAllTextAtomic(path, text, error);
    return w.Queue(path, text, error);
}

bool SaveWriter::Write(const std::filesystem::path& path, Producer produce, std::string* error) {
    Worker& w = TheWorker();
    if (w.Running()) return w.Queue(path, std::move(produce), error);
    thread_local std::string text; // kept: a warm save takes no new memory for its text
    text.clear();
    produce(text);
    return Files::WriteAllTextAtomic(path, text, error);
}

void SaveWriter::Prepare(const std::filesystem::path& path, std::size_t bytes) {
    TheWorker().Prepare(path, bytes);
}

void SaveWriter::Flush() {
    TheWorker().Flush();
}
