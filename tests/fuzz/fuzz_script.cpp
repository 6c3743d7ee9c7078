// libFuzzer target: any bytes as a script, read by `krin --check`'s checker,
// then tokenized, parsed and run with a budget of loop passes and calls.
// Natives that block, open windows or reach the network are removed first, and
// so are the ones that walk up to any "length" a script stores; the file
// natives only see plain names in a folder of the fuzzer's own, and the ones
// that make big things are capped.
#include "check/check.h"
#include "front/parser.h"
#include "lang/collector.h"
#include "lib/collections.h"
#include "lib/modules.h"
#include "lib/registry.h"
#include "runner/error.h"
#include "runner/script.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
long fuel = 0;

const char* const unsafeNatives[] = {
    "input",          "sleep",        "wait",         "http",         "audio",
    "timer",          "Window",       "raylib_init",  "raylib_close", "raylib_clear",
    "raylib_display", "window_title", "window_clear", "window_color", "window_size",
    "particles",      "raylib",       "exists",       "dataDir",      "insert",
    "removeAt",       "indexOf",      "sort",         "font",         "sound",
    "music",
};

// --- files and sizes -------------------------------------------------------

std::filesystem::path& fileFolder() {
    static std::filesystem::path folder;
    return folder;
}

// A name with no way out of the folder: no separators, no drive, no "..".
const Value& plainName(Args args, size_t at) {
    static const Value none;
    if (args.size() <= at) return none;
    const std::string& name = args[at].text();
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos ||
        name.find("..") != std::string::npos)
        error("fuzz: not a plain file name");
    return args[at];
}

Value fuzzImport(Args args) {
    plainName(args, 0);
    return import(args);
}
Value fuzzLoad(Args args) {
    plainName(args, 0);
    return load(args);
}
Value fuzzSave(Args args) {
    plainName(args, 1);
    return save(args);
}

// At most this many numbers or bytes from one call.
constexpr double sizeCap = 1 << 16;

Value fuzzRange(Args args) {
    if (args.size() >= 2) {
        double step = args.size() >= 3 ? std::fabs(args[2].num()) : 1;
        double span = std::fabs(args[1].num() - args[0].num());
        if (step >= 1 && span / step > sizeCap) error("fuzz: range too long");
    } else if (!args.empty() && std::fabs(args[0].num()) > sizeCap) {
        error("fuzz: range too long");
    }
    return range(args);
}
Value fuzzRepeat(Args args) {
    if (args.size() >= 2 && args[0].text().size() * std::fabs(args[1].num()) > sizeCap)
        error("fuzz: repeat too long");
    return repeat(args);
}

// Every run starts with an empty folder as its working directory.
void freshFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(fileFolder(), ignored);
    std::filesystem::create_directories(fileFolder(), ignored);
    currentFileDir = workspaceDir = fileFolder().string() + "/";
}

void guardedNatives() {
    globalEnv->define("import", Value::native(fuzzImport));
    globalEnv->define("load", Value::native(fuzzLoad));
    globalEnv->define("save", Value::native(fuzzSave));
    globalEnv->define("range", Value::native(fuzzRange));
    globalEnv->define("repeat", Value::native(fuzzRepeat));
}

void freshGlobals() {
    globalEnv = std::make_shared<Scope>();
    bindings().setRoot(globalEnv.get());
    setupGlobals(*globalEnv);
    for (const char* name : unsafeNatives)
        globalEnv->define(name, Value());
    guardedNatives();
}
} // namespace

void spendFuel() {
    if (--fuel <= 0) error("fuzz: out of fuel");
    // Cycles are collected every few loop passes and calls, so the collector runs
    // amid everything a script can do, not only once thousands of tables are made.
    if (fuel % 16 == 0) collectCycles();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);
    initStackGuard();
    char folder[] = "/tmp/krin-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    fileFolder() = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(fileFolder(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    freshFolder();
    freshGlobals();
    fuel = 20000;
    std::string source(reinterpret_cast<const char*>(data), size);
    checkText(source);
    try {
        TokenList tokens = tokenize(source);
        runMain(tokens);
    } catch (const FuzzStop&) {}
    pendingSignal = Signal::None;
    returnValue = Value();
    return 0;
}
