// krin-sfx: the launcher stub at the front of a packed game. It unpacks the payload appended
// to its own file, runs the interpreter on the game's script and ends with its exit code.
// It takes no arguments and reports through the exit code, except that a game ending with
// a script error gets its error line shown to the player.

#include "exit_codes.hpp"
#include "extract.hpp"
#include "extraction_directory.hpp"
#include "format.hpp"
#include "platform.hpp"
#include "trailer.hpp"

#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace sfx;

namespace {

// The first top-level entry, in listing order, whose extension is exactly the script's.
std::optional<fs::path> findScript(const fs::path& directory) {
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().extension() == fs::path(scriptExtension)) return entry.path();
    }
    return std::nullopt;
}

// The interpreter writes its error line to the file this variable names, beside printing it:
// the game's own output stays where it goes.
constexpr const char* errorFileVariable = "KRIN_ERROR_FILE";
constexpr std::string_view errorFileName = "krin_error_line.txt";
constexpr int scriptErrorStatus = 1;

void showErrorLine(const fs::path& errorFile, const fs::path& self) {
    std::ifstream in(errorFile, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) return;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) showGameError(self.stem().string(), line);
}

int runPackedGame() {
    watchStopRequests();
    auto self = ownProgramPath();
    if (!self) return selfUnreadable;
    std::ifstream packed(*self, std::ios::binary);
    if (!packed) return selfUnreadable;
    TrailerReading trailer = readTrailer(packed);
    if (trailer.failure != 0) return trailer.failure;

    ExtractionDirectory directory;
    if (!directory.created()) return directoryNotCreated;
    // A payload that would start before the file reads as zero bytes: entries with empty
    // names, which write nothing, so there is nothing to unpack.
    const Payload& payload = trailer.payload;
    if (payload.offset && extractPayload(packed, *payload.offset, payload.length,
                                         directory.path()) == Extraction::failed)
        return extractionFailed;
    packed.close();
    if (stopRequest() != 0) return stoppedBySignal + stopRequest();

    fs::path interpreter = directory.path() / interpreterEntryName;
    auto script = findScript(directory.path());
    if (!fs::exists(interpreter)) return interpreterMissing;
    markExecutable(interpreter);
    fs::path errorFile = directory.path() / errorFileName;
    setEnvironment(errorFileVariable, errorFile);
    auto exitCode = runAndWait(interpreter, script);
    if (stopRequest() != 0) return stoppedBySignal + stopRequest();
    if (exitCode == scriptErrorStatus) showErrorLine(errorFile, *self);
    return exitCode ? *exitCode : interpreterNotStarted;
}

} // namespace

int main() {
    try {
        return runPackedGame();
    } catch (...) {
        // The extraction directory, if made, is already gone with the unwinding.
        return unexpectedFailure;
    }
}
