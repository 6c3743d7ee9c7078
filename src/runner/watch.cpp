#include "runner/watch.h"
#include "lib/platform.h"
#include "runner/error.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {
// The child appends each file it imports or loads to the file this names.
constexpr const char* listVariable = "KRIN_WATCH_LIST";
// A run's list also holds lines "@window X Y" for where its window went;
// the next run finds the last of them here, as "X Y".
constexpr const char* windowVariable = "KRIN_WATCH_WINDOW";
constexpr const char* windowLine = "@window ";

volatile std::sig_atomic_t stopSignal = 0;

void noteStop(int signal) {
    stopSignal = signal;
}

// What a file looked like: a save changes its time or size, a delete both.
struct Stamp {
    bool exists = false;
    fs::file_time_type time;
    uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
    std::error_code error;
    Stamp s;
    fs::file_status status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return s;
    s.time = fs::last_write_time(path, error);
    if (error) return s;
    s.size = fs::file_size(path, error);
    s.exists = !error;
    return s;
}

class Watched {
  public:
    explicit Watched(FolderWatch& folders) : folders_(folders) {}
    // A file written after `since` counts as changed already: the run may
    // have read it before the save, or found it missing.
    void add(const std::string& path, fs::file_time_type since = fs::file_time_type::max()) {
        if (stamps_.count(path)) return;
        Stamp stamp = stampOf(path);
        stamps_[path] = stamp.exists && stamp.time > since ? Stamp{} : stamp;
        folders_.add(fs::path(path).parent_path().string());
    }
    // The first file whose stamp moved since it was added, or empty.
    std::string changed() const {
        for (const auto& [path, stamp] : stamps_)
            if (!(stampOf(path) == stamp)) return path;
        return {};
    }

  private:
    FolderWatch& folders_;
    std::map<std::string, Stamp> stamps_;
};

// Reads the lines of the child's list that came since the last call.
void readNewLines(const std::string& list, std::streamoff& read, Watched& watched,
                  fs::file_time_type runStart, std::string& windowAt) {
    std::ifstream in(list, std::ios::binary);
    if (!in) return;
    in.seekg(read);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break; // a line the child is still writing
        read = in.tellg();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(windowLine, 0) == 0)
            windowAt = line.substr(std::char_traits<char>::length(windowLine));
        else if (!line.empty())
            watched.add(line, runStart);
    }
}

std::string absolute(const std::string& path) {
    std::error_code error;
    fs::path full = fs::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

void say(const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "[watch] %s\n", text.c_str());
    std::fflush(stderr);
}
} // namespace

int watchScript(const std::string& script, const std::vector<std::string>& words) {
    std::string self = ownProgramPath();
    if (self.empty()) error("can't find the krin program to run the script with");
    std::string path = absolute(script);
    if (!stampOf(path).exists) error("File not found: " + script);
    std::string prelude;
    if (size_t dot = path.rfind('.'); dot != std::string::npos && dot > path.find_last_of("/\\"))
        prelude = path.substr(0, dot) + ".kkit";

    std::signal(SIGINT, noteStop);
    std::signal(SIGTERM, noteStop);
    std::vector<std::string> command{self};
    command.insert(command.end(), words.begin(), words.end());

    // One list for the watcher's life, removed when it is stopped.
    std::optional<std::string> list = writeTemporaryFile("");
    if (list) setEnvironmentVariable(listVariable, *list);
    std::string windowAt;
    while (stopSignal == 0) {
        if (!windowAt.empty()) setEnvironmentVariable(windowVariable, windowAt);
        FolderWatch folders;
        Watched watched(folders);
        watched.add(path);
        if (!prelude.empty()) watched.add(prelude);
        // Each run starts its list afresh.
        if (list) std::ofstream(*list, std::ios::binary | std::ios::trunc);
        std::streamoff read = 0;
        auto runStart = fs::file_time_type::clock::now();

        auto child = startChild(command);
        if (!child) error("couldn't start " + self);
        bool running = true;
        std::string changed;
        while (stopSignal == 0 && changed.empty()) {
            folders.wait(200);
            if (list) readNewLines(*list, read, watched, runStart, windowAt);
            if (running) {
                if (std::optional<int> status = childEnded(*child)) {
                    running = false;
                    say("the run ended with status " + std::to_string(*status) +
                        "; save a file to run it again");
                }
            }
            changed = watched.changed();
        }
        if (running) stopChild(*child);
        if (stopSignal != 0) break;
        // An editor may write a file in several steps: let it finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        say(fs::path(changed).filename().string() + " changed, running again");
    }
    if (list) std::remove(list->c_str());
    return 128 + stopSignal;
}

static std::FILE* watchList() {
    static std::FILE* list = [] {
        const char* name = std::getenv(listVariable);
        return name && *name ? std::fopen(name, "ab") : nullptr;
    }();
    return list;
}

static void addToList(const std::string& line) {
    std::FILE* list = watchList();
    if (!list) return;
    std::fwrite(line.data(), 1, line.size(), list);
    std::fflush(list);
}

bool underWatcher() {
    return watchList() != nullptr;
}

void noteLoadedFile(const std::string& path) {
    if (underWatcher()) addToList(absolute(path) + "\n");
}

void noteWindowPosition(int x, int y) {
    addToList(windowLine + std::to_string(x) + " " + std::to_string(y) + "\n");
}

std::optional<std::pair<int, int>> previousWindowPosition() {
    const char* at = std::getenv(windowVariable);
    int x = 0, y = 0;
    if (!at || std::sscanf(at, "%d %d", &x, &y) != 2) return std::nullopt;
    return std::make_pair(x, y);
}
