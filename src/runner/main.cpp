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

static void runPreludeBeside(const std::string& path) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return;
    std::ifstream prelude(path.substr(0, dot) + ".kkit");
    if (!prelude) return;
    std::string text = readAll(prelude);
    SourceScope source(keepSource(path.substr(0, dot) + ".kkit", text), true);
    runPrelude(tokenize(text));
}

static int run(int argc, char** argv) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (argc <= 1) error("feed me a file bruh");
    if (std::string(argv[1]) == "--watch") {
        if (argc <= 2) error("feed me a file bruh");
        return watchScript(argv[2], commandLineWords(argc, argv, 2));
    }
    std::string path = argv[1];
    // A folder opens for reading on some systems, but it is no script.
    std::error_code ignored;
    std::ifstream script;
    if (!std::filesystem::is_directory(path, ignored)) script.open(path);
    if (!script.is_open()) error("File not found: " + path);
    currentFileDir = workspaceDir = directoryOf(path);
    setProgramArguments(path, commandLineWords(argc, argv, 2));

    initGraphics();
    globalEnv = std::make_shared<Scope>();
    bindings().setRoot(globalEnv.get());
    setupGlobals(*globalEnv);
    runPreludeBeside(path);

    std::string text = readAll(script);
    SourceScope source(keepSource(path, text), true);
    TokenList tokens = tokenize(text);
    dumpTokens(tokens);
    runMain(tokens);
    return 0;
}

int main(int argc, char** argv) {
    initStackGuard();
    ignoreFileSizeSignal();
    try {
        int status = run(argc, argv);
        std::fflush(stdout);
        std::exit(status);
    } catch (const std::bad_alloc&) {
        error(outOfMemoryMessage);
    } catch (const std::exception& e) {
        error(std::string("something broke inside: ") + e.what());
    }
}
