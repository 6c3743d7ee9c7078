#include "lib/program.h"
#include "lib/modules.h"
#include "lib/platform.h"
#include "runner/error.h"

#include <filesystem>

namespace {
std::string mainScript;
std::vector<std::string> words;

// The main script's file name without its extension: "pong" for
// games/pong.krin, also when a packed game runs it from a temporary folder.
std::string gameName() {
    size_t slash = mainScript.find_last_of("/\\");
    std::string name = slash == std::string::npos ? mainScript : mainScript.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "krin" : name;
}
} // namespace

void setProgramArguments(const std::string& scriptPath, std::vector<std::string> given) {
    mainScript = scriptPath;
    words = std::move(given);
}

Value argsTable() {
    Value table = Value::newTable();
    int64_t n = 0;
    for (const std::string& word : words)
        table.env()->setIndex(n++, Value::string(word));
    table.env()->set("length", Value::number(static_cast<double>(n)));
    return table;
}

Value exists(Args args) {
    if (args.empty()) error("exists needs a path");
    std::string path = resolvePath(args[0].text());
    if (path.empty()) return Value::boolean(false);
    std::error_code ignored;
    return Value::boolean(std::filesystem::exists(path, ignored));
}

// Made on every call, so a folder removed while the game runs comes back
// before the next save.
Value dataDir(Args) {
    std::string home = userDataHome();
    if (home.empty()) error("no home folder to keep saves in, set HOME or XDG_DATA_HOME");
    char sep = folderSeparator();
    std::string folder = home + sep + "krin" + sep + gameName();
    if (!makeFolders(folder)) error("couldnt make the save folder " + folder);
    return Value::string(folder + sep);
}
