#ifndef _WIN32

#include "platform.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace sfx {

namespace {

const int stopSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t runningChild = 0;

void noteStopRequest(int signal) {
    if (stopSignal == 0) stopSignal = signal;
    if (runningChild > 0) kill(static_cast<pid_t>(runningChild), SIGTERM);
}

sigset_t stopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : stopSignals)
        sigaddset(&set, signal);
    return set;
}

// A game that does not end within a few seconds of being asked is killed.
int waitForExitCode(pid_t child) {
    int status = 0;
    int waited = 0;
    bool killed = false;
    for (;;) {
        pid_t done = waitpid(child, &status, stopSignal != 0 ? WNOHANG : 0);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return 0;
        if (done == 0) {
            if (++waited > 100 && !killed) {
                kill(child, SIGKILL);
                killed = true;
            }
            struct timespec pause {
                0, 50 * 1000 * 1000
            };
            nanosleep(&pause, nullptr);
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Killed by a signal: report it the way shells do.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

} // namespace

void watchStopRequests() {
    struct sigaction note {};
    note.sa_handler = noteStopRequest;
    sigfillset(&note.sa_mask);
    note.sa_flags = 0; // no SA_RESTART: the wait for the game wakes up
    for (int signal : stopSignals)
        sigaction(signal, &note, nullptr);
    failWritesPastSizeLimit();
}

void failWritesPastSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
}

int stopRequest() {
    return stopSignal;
}

std::optional<fs::path> ownProgramPath() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return self;
}

std::optional<int> runAndWait(const fs::path& program, const std::optional<fs::path>& script) {
    std::string programText = program.string();
    std::string scriptText = script ? script->string() : std::string();
    std::vector<char*> arguments{programText.data()};
    if (script) arguments.push_back(scriptText.data());
    arguments.push_back(nullptr);

    // As with system(): while the game runs, Ctrl-\\ is the game's to handle, and we live on
    // to remove the extraction directory. Ctrl-C and the other requests to stop are noted
    // and passed on. The game starts with the default handling of every one of them and
    // nothing blocked.
    sigset_t defaults = stopSignalSet();
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGXFSZ);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldQuit {};
    sigaction(SIGQUIT, &ignore, &oldQuit);

    // A request that comes while the game is being started is held until its id is known.
    sigset_t stops = stopSignalSet();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &stops, &old);
    std::optional<int> exitCode;
    pid_t child = 0;
    int spawnError = stopSignal != 0 ? ECANCELED
                                     : posix_spawn(&child, programText.c_str(), nullptr,
                                                   &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawnError == 0) runningChild = child;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (spawnError == 0) {
        exitCode = waitForExitCode(child);
        runningChild = 0;
    }

    sigaction(SIGQUIT, &oldQuit, nullptr);
    return exitCode;
}

void setEnvironment(const char* name, const fs::path& value) {
    setenv(name, value.c_str(), 1);
}

void showGameError(const std::string&, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

bool replaceFile(const fs::path& from, const fs::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void markExecutable(const fs::path& file) {
    std::error_code ignored;
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ignored);
}

} // namespace sfx

#endif
