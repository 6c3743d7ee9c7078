/*
 * Turns a pack request into the ordered list of entries to pack, each a '/'-separated name inside
 * the game paired with a source file. collectEntries checks the interpreter and script, then feeds
 * an EntryList. The interpreter, the script and its prelude go in under fixed names, while extra
 * files and folder contents go through addBesideScript, which names them by their path relative to
 * the script's folder. EntryList refuses bad names, files outside that folder or reached through
 * links leading out of it, a file named like the interpreter and a second top-level script, and
 * drops a repeat of the same file under the same name.
 */
#include "entry_name.hpp"
#include "format.hpp"
#include "packing.hpp"

#include <algorithm>
#include <map>

namespace fs = std::filesystem;

namespace sfx {

namespace {

// Made absolute against the current directory, with '.' and '..' resolved as text without touching
// links, so that paths can be compared as text.
fs::path absoluteNormal(const fs::path& path) {
    return fs::absolute(path).lexically_normal();
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Copies the UTF-8 code units byte for byte into an ordinary string, the form entry names take.
std::string asText(const std::u8string& text) {
    return std::string(text.begin(), text.end());
}

class EntryList {
  public:
    // The script folder and output are fixed here, absolute and normalized, so later comparisons
    // do not depend on how they were spelled on the command line; outputPacking_ is the temporary
    // name a web build is written under.
    EntryList(const PackRequest& request)
        : script_(request.script), scriptFolder_(absoluteNormal(request.script).parent_path()),
          output_(absoluteNormal(request.output)), outputPacking_(output_) {
        outputPacking_ += ".packing";
    }

    // Entries keep the order they are added in; the map only serves to find a repeated name. The
    // same file named twice under one name, as when the script also turns up inside an extra
    // folder, is silently ignored, while two different files under one name are refused.
    void add(const std::string& name, const fs::path& source) {
        NameProblem problem = checkEntryName(name);
        if (problem != NameProblem::none) {
            throw PackError("cannot pack " + quoted(source) + ": its name in the game, '" + name +
                            "', is " + std::string(describe(problem)));
        }
        auto existing = sourceByName_.find(name);
        if (existing != sourceByName_.end()) {
            if (fs::equivalent(existing->second, source)) return;
            throw PackError("both " + quoted(existing->second) + " and " + quoted(source) +
                            " would be packed as '" + name + "'");
        }
        sourceByName_.emplace(name, source);
        entries_.push_back({name, source});
    }

    void addBesideScript(const fs::path& file) {
        fs::path absolute = absoluteNormal(file);
        if (absolute == output_) return; // an earlier build of this game
        if (inside(absolute, output_) || inside(absolute, outputPacking_)) return; // a web build
        // Lexical: a file in the levels subfolder gives 'levels/one.txt', one above the script's
        // folder starts with '..', and an empty result means the paths share no root.
        fs::path relative = absolute.lexically_relative(scriptFolder_);
        if (relative.empty() || *relative.begin() == "..") {
            throw PackError(quoted(file) + " is outside the script's folder " +
                            quoted(scriptFolder_) +
                            "; packed files keep their paths relative to the script");
        }
        // Needed beside the lexical test because a path can lie inside the folder as written yet
        // resolve elsewhere through a link.
        refuseLinkOutside(file);
        bool topLevel = !relative.has_parent_path();
        // Only a top-level file can clash, since the launcher looks for the interpreter by this
        // name at the top of its folder.
        if (topLevel && relative == fs::path(interpreterEntryName)) {
            throw PackError(quoted(file) + " would take the place of the interpreter, " +
                            std::string(interpreterEntryName));
        }
        // The launcher runs the first top-level file with the script's extension it lists. The
        // script itself passes here and is then dropped by add as a repeat.
        if (topLevel && relative.extension() == fs::path(scriptExtension) &&
            !fs::equivalent(file, script_)) {
            throw PackError(quoted(file) + " is a second script at the top level, and the " +
                            "launcher would run whichever it finds first; move it to a subfolder");
        }
        add(asText(relative.generic_u8string()), file);
    }

    // Links to folders are not followed; one that leads outside is still refused, as it
    // would be if named on its own.
    void addFolder(const fs::path& folder) {
        refuseLinkOutside(folder);
        std::vector<fs::path> files;
        // With default options the iteration does not descend into linked folders, so such a
        // folder is only checked, not packed; linked files do count as regular files and are
        // checked in addBesideScript.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_symlink() && entry.is_directory()) refuseLinkOutside(entry.path());
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        // Sorted so the order of entries, and so of the packed file, does not depend on the order
        // the directory lists them in.
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            addBesideScript(file);
    }

    // Hands the list over by moving it, so it is meant to be called once, after the last add.
    std::vector<PackEntry> take() { return std::move(entries_); }

    // Purely lexical: 'out/web/index.html' against 'out/web' gives 'index.html', inside, and
    // 'out/x' gives '../x', outside. The folder itself counts as inside, its relative path being
    // '.'.
    static bool inside(const fs::path& path, const fs::path& folder) {
        fs::path relative = path.lexically_relative(folder);
        return !relative.empty() && *relative.begin() != "..";
    }

    // A symbolic link on the way to a file inside the folder may lead out of it, and the
    // packer would copy whatever it reaches; one that stays inside brings its target.
    void refuseLinkOutside(const fs::path& path) const {
        // canonical resolves every link along the way; the script folder is resolved the same way
        // so that a link in the folder's own path does not make everything look outside.
        fs::path real = fs::canonical(path);
        fs::path relative = real.lexically_relative(fs::canonical(scriptFolder_));
        if (relative.empty() || *relative.begin() == "..") {
            throw PackError(quoted(path) + " leads outside the script's folder " +
                            quoted(scriptFolder_) + " through a symbolic link, to " + quoted(real));
        }
    }

  private:
    fs::path script_;
    fs::path scriptFolder_;
    fs::path output_;
    fs::path outputPacking_;
    std::map<std::string, fs::path> sourceByName_;
    std::vector<PackEntry> entries_;
};

void requireFile(const fs::path& file, const std::string& what, const std::string& hint = "") {
    if (!fs::is_regular_file(file)) throw PackError(what + " not found: " + quoted(file) + hint);
}

} // namespace

std::vector<PackEntry> collectEntries(const PackRequest& request) {
    // A web build carries no interpreter among its entries, so none is required.
    if (!request.web)
        requireFile(request.interpreter, "interpreter", " (choose one with --interpreter)");
    requireFile(request.script, "script");
    if (request.script.extension() != fs::path(scriptExtension)) {
        throw PackError("the script " + quoted(request.script) + " must end in " +
                        std::string(scriptExtension) + " for the launcher to find it");
    }

    // Entries go in as: interpreter, script, prelude, then the extras in the order given.
    EntryList entries(request);
    if (!request.web) entries.add(std::string(interpreterEntryName), request.interpreter);
    entries.add(asText(request.script.filename().u8string()), request.script);
    // The interpreter runs the prelude beside the script whenever it exists.
    fs::path prelude = fs::path(request.script).replace_extension(".kkit");
    // For hero.krin the prelude is hero.kkit, packed under its file name at the top level.
    if (fs::is_regular_file(prelude)) entries.add(asText(prelude.filename().u8string()), prelude);
    for (const auto& extra : request.extras) {
        if (fs::is_directory(extra)) {
            entries.addFolder(extra);
        } else if (fs::is_regular_file(extra)) {
            entries.addBesideScript(extra);
        } else {
            throw PackError("no such file or folder: " + quoted(extra));
        }
    }
    return entries.take();
}

} // namespace sfx
