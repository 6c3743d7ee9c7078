/*
 * Starts the program and dispatches on the first word of the command line: `--version`, `--help`,
 * `--check` and `--watch` are handled here, and `--quiet` or a bare path runs one script. A script
 * run seeds the random numbers, opens the file, points the working folders and the args table at
 * it, builds the global scope, runs the `.kkit` prelude beside it, then tokenizes the script and
 * runs it. Any error, including out-of-memory and other standard exceptions caught in main, goes
 * through error(), which prints one line and ends the process with status 1; a finished script
 * exits with status 0.
 */
#include "check/check.h"
#include "gfx/window.h"
#include "lang/call_trace.h"
#include "lib/platform.h"
#include "lib/program.h"
#include "lib/registry.h"
#include "runner/error.h"
#include "runner/script.h"
#include "runner/watch.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

// Replaces everything after the last dot with `.kkit`, so "game.krin" looks for "game.kkit"; a
// path with no dot or a prelude that cannot be opened is skipped silently.
static void runPreludeBeside(const std::string& path) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return;
    std::ifstream prelude(path.substr(0, dot) + ".kkit");
    if (!prelude) return;
    std::string text = readAll(prelude);
    // The SourceScope lives until the function returns, so it covers the whole prelude run.
    SourceScope source(keepSource(path.substr(0, dot) + ".kkit", text), true);
    runPrelude(tokenize(text));
}

static const char* const helpText =
    R"(usage: krin [option] FILE [ARGS...]

Runs the Krin script FILE. Words after FILE are the script's args table.
Before the script runs, krin writes the script's tokens to standard error.

options:
  --quiet FILE [ARGS...]  run FILE without writing its tokens first
  --check FILE...         read the scripts (and what they import or load)
                          without running them, and print each likely mistake
                          as FILE:LINE:COL: warning: ...; exit status 1 when
                          there is any
  --watch FILE [ARGS...]  run FILE, and run it again each time it or a file
                          it used is saved
  --version               print the version
  --help                  print this help

A file beside FILE with the extension .kkit (game.kkit for game.krin) runs
first, as its prelude.
Errors print one line on standard output, `error: ... [line:col]`, and end
the script with exit status 1.
Guide and reference: docs/guide.md and docs/reference.md.
)";

// Runs the script at argv[first]; the words after it are its arguments.
static int run(int argc, char** argv, int first, bool showTokens) {
    // Seeded from the clock, so each run gets different random numbers.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // True when nothing follows the option, as in a bare `krin --quiet`.
    if (argc <= first) error("feed me a file bruh");
    std::string path = argv[first];
    // A folder opens for reading on some systems, but it is no script.
    std::error_code ignored;
    std::ifstream script;
    // The error_code overload keeps a failed status check from throwing; a folder stays unopened
    // and falls into the not-found error below.
    if (!std::filesystem::is_directory(path, ignored)) script.open(path);
    if (!script.is_open()) error("File not found: " + path);
    currentFileDir = workspaceDir = directoryOf(path);
    setProgramArguments(path, commandLineWords(argc, argv, first + 1));

    // Globals must exist before the prelude runs, and the prelude runs before the script's own
    // text is read.
    initGraphics();
    globalEnv = std::make_shared<Scope>();
    bindings().setRoot(globalEnv.get());
    setupGlobals(*globalEnv);
    runPreludeBeside(path);

    std::string text = readAll(script);
    SourceScope source(keepSource(path, text), true);
    TokenList tokens = tokenize(text);
    // True for a bare path and false for `--quiet`.
    if (showTokens) dumpTokens(tokens);
    runMain(tokens);
    return 0;
}

// Options come first and only one of them; anything else is a script's path,
// as it always was.
static int start(int argc, char** argv) {
    // With no words at all the option is empty, nothing matches, and run() stops with the
    // missing-file error.
    std::string option = argc > 1 ? argv[1] : "";
    if (option == "--version") {
        std::printf("krin %s\n", KRIN_VERSION);
        return 0;
    }
    if (option == "--help") {
        std::fputs(helpText, stdout);
        return 0;
    }
    if (option == "--quiet") return run(argc, argv, 2, false);
    if (option == "--watch") {
        if (argc <= 2) error("feed me a file bruh");
        // The words start at argv[2], so they hold the script's path followed by its arguments.
        return watchScript(argv[2], commandLineWords(argc, argv, 2));
    }
    if (option == "--check") {
        if (argc <= 2) error("feed me a file bruh");
        std::vector<std::string> paths(argv + 2, argv + argc);
        return checkScripts(paths);
    }
    return run(argc, argv, 1, true);
}

int main(int argc, char** argv) {
    // Called first, so the stack depth is measured from here.
    initStackGuard();
    ignoreFileSizeSignal();
    try {
        int status = start(argc, argv);
        std::fflush(stdout);
        // Buffered output is flushed before exiting with the status from start().
        std::exit(status);
    } catch (const std::bad_alloc&) {
        error(outOfMemoryMessage);
    } catch (const std::exception& e) {
        error(std::string("something broke inside: ") + e.what());
    }
}
