// krin-pack: makes a packed game, one program file that runs a Krin game on a machine
// without Krin. See README.md beside this file.

#include "exit_codes.hpp"
#include "packing.hpp"
#include "platform.hpp"

#include <iostream>
#include <string_view>

namespace fs = std::filesystem;
using namespace sfx;

namespace {

// Printed for -h or --help given alone, and after every usage error.
constexpr std::string_view usage =
    "usage: krin-pack -o OUTPUT [--stub PATH] [--interpreter PATH] SCRIPT.krin "
    "[FILE_OR_FOLDER...]\n"
    "       krin-pack --web [--zip] [--runtime DIR] -o OUTPUT SCRIPT.krin [FILE_OR_FOLDER...]\n"
    "\n"
    "Packs a Krin game into one program file: the launcher stub, the interpreter (stored as\n"
    "krin.exe), the script, and the given files and folders at their paths relative to the\n"
    "script's folder. The stub and the interpreter default to krin-sfx and krin beside\n"
    "krin-pack.\n"
    "\n"
    "With --web it writes a web page that plays the game instead: the folder OUTPUT with\n"
    "index.html, the interpreter as WebAssembly and the game's files, for any static web\n"
    "server; with --zip, or an OUTPUT ending in .zip, the same as one zip file. The web\n"
    "runtime comes from --runtime, else krin-web/ beside krin-pack, share/krin/web of its\n"
    "installation, or build-web/runtime of its build tree.\n";

// Kept apart from PackError so that main shows the usage text and ends with 2 for argument
// mistakes only.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The first non-option argument is the script and the rest are extras: 'krin-pack -o game
// game.krin sprites' gives output 'game', script 'game.krin' and one extra, 'sprites'. A lone '-'
// is taken as a file name, as only longer arguments starting with '-' count as options.
PackRequest parseArguments(int argc, char** argv) {
    PackRequest request;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Consumes the next argument as the option's path; a path option missing its value or
        // given twice is a usage error.
        auto takeValue = [&](fs::path& into) {
            if (i + 1 >= argc) throw UsageError(option + " needs a path");
            if (!into.empty()) throw UsageError(option + " is given twice");
            into = argv[++i];
        };
        if (option == "-o") {
            takeValue(request.output);
        } else if (option == "--stub") {
            takeValue(request.stub);
        } else if (option == "--interpreter") {
            takeValue(request.interpreter);
        } else if (option == "--runtime") {
            takeValue(request.runtime);
        } else if (option == "--web") {
            request.web = true;
        } else if (option == "--zip") {
            request.zip = true;
        } else if (option.size() > 1 && option[0] == '-') {
            throw UsageError("unknown option " + option);
        } else {
            files.push_back(option);
        }
    }
    if (request.output.empty()) throw UsageError("no output file given (-o)");
    // Only with --web does a .zip ending choose the zip form; without it, '-o game.zip' simply
    // names a packed program.
    if (request.web && request.output.extension() == ".zip") request.zip = true;
    if (request.zip && !request.web) throw UsageError("--zip goes with --web");
    if (!request.runtime.empty() && !request.web) throw UsageError("--runtime goes with --web");
    if (request.web && !(request.stub.empty() && request.interpreter.empty()))
        throw UsageError("--stub and --interpreter are for packed programs, not --web");
    if (files.empty()) throw UsageError("no script given");
    request.script = files.front();
    request.extras.assign(files.begin() + 1, files.end());
    return request;
}

// On Windows 'krin-sfx' becomes krin-sfx.exe in the folder of the running krin-pack; elsewhere the
// name is used as is.
fs::path besideThisProgram(std::string_view programName) {
    auto self = ownProgramPath();
    if (!self) throw PackError("cannot tell where krin-pack is; give --stub and --interpreter");
    return self->parent_path() / (std::string(programName) + std::string(executableSuffix));
}

} // namespace

int main(int argc, char** argv) {
    // Help is recognized only as the sole argument; '-h' among others is rejected by
    // parseArguments as an unknown option.
    if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
        std::cout << usage;
        return 0;
    }
    // Asked to stop, it leaves the earlier build and no partial file, like a failed write.
    watchStopRequests();
    // Every failure below arrives as an exception; UsageError must be caught before
    // std::exception, as it derives from it through std::runtime_error.
    try {
        PackRequest request = parseArguments(argc, argv);
        if (request.web) {
            // Without --runtime the runtime is searched for beside this program; if its own path
            // cannot be had, the search is skipped and the same error is given.
            if (request.runtime.empty()) {
                auto self = ownProgramPath();
                auto found = self ? findWebRuntime(*self) : std::nullopt;
                if (!found)
                    throw PackError("the web runtime was not found beside krin-pack; build it "
                                    "with scripts/build-web.sh or give --runtime DIR");
                request.runtime = *found;
            }
            writeWebGame(request.output, request.zip, request.runtime, request.script,
                         collectEntries(request));
            return 0;
        }
        // Defaults are resolved only after the arguments are checked, so a usage error never
        // depends on finding krin-pack's own path.
        if (request.stub.empty()) request.stub = besideThisProgram("krin-sfx");
        if (request.interpreter.empty()) request.interpreter = besideThisProgram("krin");
        // collectEntries runs after the defaults are set, since it requires the interpreter file
        // to exist.
        writePackedGame(request.output, request.stub, collectEntries(request));
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "krin-pack: " << error.what() << "\n\n" << usage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "krin-pack: " << error.what() << "\n";
        // A failure caused by a stop request ends like a program the signal ended: SIGINT, 2,
        // gives 130. Any other failure gives 1.
        return stopRequest() != 0 ? stoppedBySignal + stopRequest() : 1;
    }
}
