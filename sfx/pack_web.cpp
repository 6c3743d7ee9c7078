/*
 * Builds the web form of a game: the page template filled with the game's title and script path,
 * the runtime files copied from the runtime folder, and all entries joined into one data file with
 * a JSON table of their offsets and sizes. webFiles gathers these in memory as name and bytes
 * pairs, and writeWebGame hands them to writeFolder or writeZip. Both write under the output's
 * name plus '.packing' and move the result into place only once it is complete and no stop was
 * requested, removing the temporary on failure. The zip is built by hand from stored entries with
 * CRC-32 checksums.
 */
#include "format.hpp"
#include "packing.hpp"
#include "platform.hpp"

#include <array>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace sfx {

namespace {

// The web runtime's files: the interpreter's loader and code, built twice (the page picks the
// one the browser runs best), and the page template.
constexpr std::array<std::string_view, 5> runtimeFiles = {"krin.js", "krin.wasm", "krin-jspi.js",
                                                          "krin-jspi.wasm", "page.html"};

// Reads the whole file into memory; a file that cannot be opened or fails mid-read is a PackError
// naming it.
std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PackError("cannot read '" + file.string() + "'");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw PackError("cannot read '" + file.string() + "'");
    return text.str();
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string htmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The search resumes after the inserted text, so a replacement that itself contains the
// placeholder is not expanded again and the loop ends.
void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The files of the folder or zip, by name: the page, the runtime, and the game's files as
// one data file with its table of contents.
using Files = std::vector<std::pair<std::string, std::string>>;

// The title is the script's name without extension, escaped for HTML; the script path is its file
// name under /game/ as a JSON string, so hero.krin gives "/game/hero.krin".
Files webFiles(const fs::path& runtime, const fs::path& script,
               const std::vector<PackEntry>& entries) {
    std::string page = readWhole(runtime / "page.html");
    std::string name =
        std::string(reinterpret_cast<const char*>(script.filename().u8string().c_str()));
    std::string title =
        std::string(reinterpret_cast<const char*>(script.stem().u8string().c_str()));
    replaceAll(page, "@KRIN_TITLE@", htmlText(title));
    replaceAll(page, "@KRIN_SCRIPT@", jsonString("/game/" + name));

    std::string data;
    std::string manifest = "{\"main\": " + jsonString(name) + ", \"files\": [";
    for (size_t i = 0; i < entries.size(); ++i) {
        // Checked before each file, so a stop while reading a large game ends the build before
        // anything is written.
        if (stopRequest() != 0) throw PackError("stopped before the game was packed");
        std::string bytes = readWhole(entries[i].source);
        manifest += (i ? ",\n  " : "\n  ");
        // Each file's offset is the size of the data joined before it: entries of 10 and 4 bytes
        // get offsets 0 and 10 and make 14 bytes of data.
        manifest += "{\"path\": " + jsonString(entries[i].name) +
                    ", \"offset\": " + std::to_string(data.size()) +
                    ", \"size\": " + std::to_string(bytes.size()) + "}";
        data += bytes;
    }
    manifest += "\n]}\n";

    // These names become the file names in the folder or zip.
    Files files;
    files.emplace_back("index.html", std::move(page));
    files.emplace_back("krin.js", readWhole(runtime / "krin.js"));
    files.emplace_back("krin.wasm", readWhole(runtime / "krin.wasm"));
    files.emplace_back("krin-jspi.js", readWhole(runtime / "krin-jspi.js"));
    files.emplace_back("krin-jspi.wasm", readWhole(runtime / "krin-jspi.wasm"));
    files.emplace_back("game.json", std::move(manifest));
    files.emplace_back("game.data", std::move(data));
    return files;
}

// Failures in opening, writing and closing all leave the stream failed, so the one check after
// close covers all three, including a full disk seen only when the buffer is flushed.
void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw PackError("cannot write '" + file.string() + "'");
}

// The CRC-32 that zip records for each file, using a table built on first use from the reversed
// polynomial 0xEDB88320; the running value starts and ends inverted.
std::uint32_t crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char b : bytes)
        c = table[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A zip of stored (uncompressed) files: every unzip tool and web host reads it, and web
// servers compress on the way out anyway.
std::string zipOf(const Files& files) {
    std::ostringstream zip;
    std::ostringstream directory;
    // Writes the value in count bytes, least significant first, as zip stores every number.
    auto put = [](std::ostream& out, std::uint64_t value, std::size_t count) {
        writeLittleEndian(out, value, count);
    };
    for (const auto& [name, bytes] : files) {
        // Sizes and offsets have four bytes in a zip without its 64-bit extension, and 0xFFFFFFFF
        // itself is reserved for that extension, so it is refused too.
        if (bytes.size() >= 0xFFFFFFFFu) throw PackError("'" + name + "' is too large for a zip");
        // Each local header starts where the zip written so far ends; the central directory
        // records that offset.
        auto offset = static_cast<std::uint64_t>(zip.tellp());
        std::uint32_t crc = crc32(bytes);
        constexpr std::uint32_t dosDate = (1 << 5) | 1; // 1980-01-01: builds are reproducible
        // Local header: signature, version, flags, method, time and date, checksum, both sizes
        // (equal, as nothing is compressed), name length and no extra field, followed by the name
        // and the data.
        put(zip, 0x04034b50, 4);
        put(zip, 10, 2); // version needed
        put(zip, 0, 2);  // flags
        put(zip, 0, 2);  // stored
        put(zip, 0, 2);  // time
        put(zip, dosDate, 2);
        put(zip, crc, 4);
        put(zip, bytes.size(), 4);
        put(zip, bytes.size(), 4);
        put(zip, name.size(), 2);
        put(zip, 0, 2);
        zip << name << bytes;

        // The central directory record for the same file, collected apart and written after all
        // the data.
        put(directory, 0x02014b50, 4);
        put(directory, 0x031e, 2); // made by: Unix, 3.0
        put(directory, 10, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, dosDate, 2);
        put(directory, crc, 4);
        put(directory, bytes.size(), 4);
        put(directory, bytes.size(), 4);
        put(directory, name.size(), 2);
        put(directory, 0, 2); // extra
        put(directory, 0, 2); // comment
        put(directory, 0, 2); // disk
        put(directory, 0, 2); // internal attributes
        // The high half holds Unix permission bits; 0644 lets the owner read and write and
        // everyone else read.
        put(directory, std::uint64_t{0644} << 16, 4);
        put(directory, offset, 4);
        directory << name;
    }
    std::string central = directory.str();
    // Every local-header offset is below this one, so checking it against the four-byte limit
    // covers theirs too.
    auto centralOffset = static_cast<std::uint64_t>(zip.tellp());
    if (centralOffset >= 0xFFFFFFFFu) throw PackError("the game is too large for a zip");
    zip << central;
    // End record: disk numbers, the file count for this disk and in all (seven, from webFiles),
    // the directory's size and offset, and no comment.
    put(zip, 0x06054b50, 4);
    put(zip, 0, 2);
    put(zip, 0, 2);
    put(zip, files.size(), 2);
    put(zip, files.size(), 2);
    put(zip, central.size(), 4);
    put(zip, centralOffset, 4);
    put(zip, 0, 2);
    return zip.str();
}

// The whole zip goes to the output's name plus '.packing' and is moved into place only when done,
// so a failure or stop leaves an earlier zip as it was; on any exception the temporary is removed
// and the exception passed on.
void writeZip(const fs::path& output, const Files& files) {
    fs::path temporary = output;
    temporary += ".packing";
    try {
        writeFile(temporary, zipOf(files));
        if (stopRequest() != 0)
            throw PackError("stopped before '" + output.string() + "' was done");
        if (!replaceFile(temporary, output))
            throw PackError("cannot put the zip in place of '" + output.string() + "'");
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

// The folder is built beside the output and swapped in when complete; an earlier build
// there is replaced, anything else is refused rather than mixed with the game.
void writeFolder(const fs::path& output, const Files& files) {
    // An existing folder holding game.json is taken as an earlier web build and replaced; an empty
    // one is simply used.
    std::error_code err;
    if (fs::exists(output) && !fs::is_directory(output))
        throw PackError("'" + output.string() + "' is a file, not a folder for the web page");
    if (fs::is_directory(output) && !fs::is_empty(output, err) &&
        !fs::exists(output / "game.json")) {
        throw PackError("'" + output.string() +
                        "' holds other files; give a new or empty folder, or an earlier web build");
    }
    fs::path temporary = output;
    temporary += ".packing";
    fs::path old = output;
    old += ".old";
    // In order: clear a leftover temporary, write every file into it, check for a stop, move the
    // current output aside as '.old', rename the temporary into place, then remove '.old',
    // ignoring failure there since the new build is already in place.
    try {
        fs::remove_all(temporary);
        fs::create_directories(temporary);
        for (const auto& [name, bytes] : files)
            writeFile(temporary / name, bytes);
        if (stopRequest() != 0)
            throw PackError("stopped before '" + output.string() + "' was done");
        fs::remove_all(old);
        if (fs::exists(output)) fs::rename(output, old);
        fs::rename(temporary, output);
        fs::remove_all(old, err);
    } catch (const fs::filesystem_error& e) {
        fs::remove_all(temporary, err);
        throw PackError("cannot write '" + output.string() + "': " + e.code().message());
    } catch (...) {
        fs::remove_all(temporary, err);
        throw;
    }
}

} // namespace

// Candidates are tried in order, and one counts only if all five runtime files are there: for a
// krin-pack in /opt/krin/bin, /opt/krin/bin/krin-web, then /opt/krin/share/krin/web, then
// /opt/build-web/runtime. The found path is normalized so its '..' parts fall away.
std::optional<fs::path> findWebRuntime(const fs::path& packer) {
    fs::path bin = packer.parent_path();
    for (const fs::path& dir : {bin / "krin-web", bin / ".." / "share" / "krin" / "web",
                                bin / ".." / ".." / "build-web" / "runtime"}) {
        bool complete = true;
        for (std::string_view file : runtimeFiles)
            complete = complete && fs::is_regular_file(dir / file);
        if (complete) return dir.lexically_normal();
    }
    return std::nullopt;
}

void writeWebGame(const fs::path& output, bool zip, const fs::path& runtime, const fs::path& script,
                  const std::vector<PackEntry>& entries) {
    // Every runtime file is checked before any game file is read, so a missing one gives a message
    // with a hint instead of a bare read error.
    for (std::string_view file : runtimeFiles) {
        if (!fs::is_regular_file(runtime / file)) {
            throw PackError("web runtime file not found: '" + (runtime / file).string() +
                            "' (build it with scripts/build-web.sh, or choose one with --runtime)");
        }
    }
    Files files = webFiles(runtime, script, entries);
    if (zip)
        writeZip(output, files);
    else
        writeFolder(output, files);
}

} // namespace sfx
