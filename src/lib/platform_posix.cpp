// The POSIX process layer: programs are started directly from their
// argument lists, never through a shell.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include "lib/platform.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#ifdef __linux__
#include <poll.h>
#include <sys/inotify.h>
#endif
#include <filesystem>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
// Spawn actions: standard input from /dev/null, and standard output to
// `outFd` (or /dev/null with -1, standard error with it).
class Actions {
  public:
    explicit Actions(int outFd, int closeFd = -1) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        if (outFd >= 0) {
            // A dup2 copy lacks close-on-exec, so the pipe's writing end survives the exec as
            // standard output.
            posix_spawn_file_actions_adddup2(&actions_, outFd, 1);
            posix_spawn_file_actions_addclose(&actions_, outFd);
        } else {
            posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
            // Standard error copies the /dev/null just opened as 1, so the command prints nothing.
            posix_spawn_file_actions_adddup2(&actions_, 1, 2);
        }
        if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions_, closeFd);
    }
    ~Actions() { posix_spawn_file_actions_destroy(&actions_); }
    Actions(const Actions&) = delete;
    Actions& operator=(const Actions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// Starts the program; returns its id, or -1 with the spawn error in `err`.
pid_t spawn(const Command& command, const Actions& actions, int& err) {
    // The pointers borrow from `command.args`; posix_spawnp looks the first word up on PATH and
    // returns an error number instead of setting errno.
    std::vector<char*> argv;
    for (const std::string& a : command.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    err = posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
    return err == 0 ? pid : -1;
}

// The exit code, or -1 for a program ended by a signal.
int waitFor(pid_t pid) {
    int status = 0;
    // A wait cut short by a signal is retried. Example: a program calling exit(3) gives 3, one
    // ended by SIGKILL gives -1.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Players started in the background are reaped once they have ended.
std::vector<pid_t>& background() {
    static std::vector<pid_t> pids;
    return pids;
}

void reapBackground() {
    auto& pids = background();
    // WNOHANG gives 0 while a player runs, so it stays; its pid once reaped, or -1 when it is no
    // longer a child, removes it.
    std::erase_if(pids, [](pid_t pid) {
        int status;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}
} // namespace

std::optional<Output> readOutput(const Command& command, size_t limit) {
    int fds[2];
    // Close-on-exec keeps other started programs from holding the pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    int err = 0;
    pid_t pid;
    {
        Actions actions(fds[1], fds[0]);
        pid = spawn(command, actions, err);
    }
    // Unless the parent closes its writing end, read never sees end-of-file.
    close(fds[1]);
    // A missing program is a failed command, not a missing stream.
    if (pid < 0 && err != ENOENT && err != EACCES && err != ENOEXEC) {
        close(fds[0]);
        return std::nullopt;
    }
    Output output;
    char piece[65536];
    for (;;) {
        ssize_t n = read(fds[0], piece, sizeof piece);
        if (n > 0) {
            // Example: limit 100, 90 bytes held, 30 read: 10 more are kept and the command is
            // killed, so it cannot block on a full pipe.
            size_t room = limit - output.text.size();
            if (static_cast<size_t>(n) > room) {
                output.text.append(piece, room);
                output.overLimit = true;
                if (pid > 0) kill(pid, SIGKILL);
                break;
            }
            output.text.append(piece, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    output.status = pid > 0 ? waitFor(pid) : 127;
    return output;
}

std::optional<std::string> writeTemporaryFile(const std::string& contents) {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkostemp replaces the X's with a unique name and creates
    // the file.
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/krin_XXXXXX";
    int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        // Partial writes resume where they stopped; a failed write leaves `done` short, and the
        // file is then removed.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 || done < contents.size()) {
        unlink(path.c_str());
        return std::nullopt;
    }
    return path;
}

void runAndWait(const Command& command) {
    // Ended background players are reaped on each call, so they do not linger as zombies.
    reapBackground();
    int err = 0;
    Actions actions(-1);
    pid_t pid = spawn(command, actions, err);
    if (pid > 0) waitFor(pid);
}

void runInBackground(const Command& command) {
    reapBackground();
    int err = 0;
    Actions actions(-1);
    pid_t pid = spawn(command, actions, err);
    if (pid > 0) background().push_back(pid);
}

// The XDG rule: a relative $XDG_DATA_HOME is ignored.
std::string userDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share";
    return "";
}

int muteStderr() {
    // Flushed first so buffered text reaches the real standard error; `saved` is -1 if dup fails,
    // which restoreStderr ignores.
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
    return saved;
}

void restoreStderr(int saved) {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

bool replaceFile(const std::string& from, const std::string& to) {
    // rename replaces an existing `to` in one step, within one file system.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}
std::string ownProgramPath() {
    std::error_code error;
    // Without /proc the link cannot be read and the result is empty.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

struct ChildProcess {
    pid_t pid;
};

std::shared_ptr<ChildProcess> startChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // No PATH search here, so `args[0]` must be a path; no file actions, so the child shares these
    // standard streams.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return nullptr;
    return std::make_shared<ChildProcess>(ChildProcess{pid});
}

std::optional<int> childEnded(ChildProcess& child) {
    // An end already seen reports -1, not the exit code again.
    if (child.pid <= 0) return -1;
    int status = 0;
    pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR)) return std::nullopt;
    // Cleared so the id is never waited for or signalled again.
    child.pid = 0;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stopChild(ChildProcess& child) {
    if (child.pid <= 0) return;
    kill(child.pid, SIGTERM);
    // A game gets two seconds to close its window before it is killed.
    for (int i = 0; i < 40; ++i) {
        if (childEnded(child)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child.pid, SIGKILL);
    waitFor(child.pid);
    child.pid = 0;
}

struct FolderWatch::State {
    // Stays -1 off Linux or when inotify cannot start; wait then only sleeps.
    int fd = -1;
    std::set<std::string> folders;
};

FolderWatch::FolderWatch() : state_(std::make_unique<State>()) {
#ifdef __linux__
    state_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#endif
}

FolderWatch::~FolderWatch() {
    if (state_->fd >= 0) close(state_->fd);
}

void FolderWatch::add(const std::string& folder) {
    std::string name = folder.empty() ? "." : folder;
    // Names are kept after "" becomes ".", so repeat adds are skipped; a failed watch is ignored.
    if (!state_->folders.insert(name).second) return;
#ifdef __linux__
    if (state_->fd >= 0)
        inotify_add_watch(state_->fd, name.c_str(),
                          IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE | IN_DELETE |
                              IN_ATTRIB);
#endif
}

void FolderWatch::wait(int milliseconds) {
#ifdef __linux__
    if (state_->fd >= 0) {
        pollfd ready{state_->fd, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) > 0) {
            // What changed is for the caller to find out: the events are only drained.
            alignas(inotify_event) char buffer[4096];
            // The descriptor is non-blocking, so read fails once the queue is empty, ending the
            // loop.
            while (read(state_->fd, buffer, sizeof buffer) > 0) {}
        }
        return;
    }
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

char* shortestScientific(char* first, char* last, double d) {
    // Without a precision to_chars writes the shortest digits that read back exactly.
    return std::to_chars(first, last, d, std::chars_format::scientific).ptr;
}

bool hostPacesFrames() {
    return false;
}

void waitForFrame() {}
#endif
