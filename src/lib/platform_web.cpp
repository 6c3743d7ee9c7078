// The browser: no processes to start, files in emscripten's memory file
// system, saves kept in IndexedDB, frames paced by the browser.
#ifdef __EMSCRIPTEN__
#include "lib/platform.h"

#include <emscripten.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Saves are mirrored below this folder, which the page's runtime mounts on
// IndexedDB and copies back over the game's files before the script starts.
constexpr const char* persistRoot = "/persist";

void persist(const std::string& path) {
    std::error_code err;
    if (!std::filesystem::is_directory(persistRoot, err)) return;
    std::filesystem::path absolute = std::filesystem::absolute(path, err);
    if (err) return;
    std::filesystem::path copy = std::string(persistRoot) + absolute.string();
    std::filesystem::create_directories(copy.parent_path(), err);
    std::filesystem::copy_file(absolute, copy, std::filesystem::copy_options::overwrite_existing,
                               err);
    if (!err)
        EM_ASM({
            if (Module.krinPersist) Module.krinPersist();
        });
}
} // namespace

// Fetches the URL and keeps the answer's bytes for takeFetched; gives their
// count, or -1 when no answer came (network down, refused, not allowed to this
// page by CORS, or not finished within curl's 60 s), as curl gives nothing for
// an unreachable server. clang-format would split JavaScript's operators.
// clang-format off
EM_ASYNC_JS(int, fetchUrl, (const char* method, const char* url, const char* type,
                            const char* body, int bodySize), {
    Module.krinFetched = null;
    var stop = new AbortController();
    var timer = setTimeout(function() { stop.abort(); }, 60000);
    try {
        var init = { method: UTF8ToString(method), redirect: 'follow', signal: stop.signal };
        if (bodySize >= 0) {
            init.body = HEAPU8.slice(body, body + bodySize);
            init.headers = { 'Content-Type': UTF8ToString(type) };
        }
        var response = await fetch(UTF8ToString(url), init);
        Module.krinFetched = new Uint8Array(await response.arrayBuffer());
        return Module.krinFetched.length;
    } catch (e) {
        return -1;
    } finally {
        clearTimeout(timer);
    }
});

EM_JS(void, takeFetched, (char* into), {
    HEAPU8.set(Module.krinFetched, into);
    Module.krinFetched = null;
});
// clang-format on

namespace {
// The curl command that http.* builds, carried out by the browser's fetch:
// GET, or POST with a content type and a body from a file; http and https only.
std::optional<Output> fetchForCurl(const Command& command, size_t limit) {
    const std::vector<std::string>& args = command.args;
    std::string method = "GET";
    std::string type;
    std::string bodyFile;
    bool hasBody = false;
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "-X") method = args[i + 1];
        if (args[i] == "-H" && args[i + 1].rfind("Content-Type: ", 0) == 0)
            type = args[i + 1].substr(14);
        if (args[i] == "--data-binary" && args[i + 1].rfind('@', 0) == 0) {
            bodyFile = args[i + 1].substr(1);
            hasBody = true;
        }
    }
    Output output;
    const std::string& url = args.back();
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        output.status = 1; // curl's code for a protocol it does not speak
        return output;
    }
    std::string body;
    if (hasBody) {
        std::FILE* in = std::fopen(bodyFile.c_str(), "rb");
        if (!in) return std::nullopt;
        char piece[65536];
        size_t n;
        while ((n = std::fread(piece, 1, sizeof piece, in)) > 0)
            body.append(piece, n);
        std::fclose(in);
    }
    int size = fetchUrl(method.c_str(), url.c_str(), type.c_str(), body.data(),
                        hasBody ? static_cast<int>(body.size()) : -1);
    if (size < 0) {
        output.status = 7; // curl's code for a server it could not reach
        return output;
    }
    output.text.resize(static_cast<size_t>(size));
    takeFetched(output.text.data());
    if (output.text.size() > limit) {
        output.text.resize(limit);
        output.overLimit = true;
    }
    return output;
}
} // namespace

// A browser page starts no programs: http.* goes through fetch, and every
// other command fails as a missing program would (the players stay silent).
std::optional<Output> readOutput(const Command& command, size_t limit) {
    if (!command.args.empty() && command.args[0] == "curl") return fetchForCurl(command, limit);
    Output missing;
    missing.status = 127;
    return missing;
}

std::optional<std::string> writeTemporaryFile(const std::string& contents) {
    std::string path = "/tmp/krin_XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return std::nullopt;
    bool written =
        write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    if (close(fd) != 0 || !written) {
        unlink(path.c_str());
        return std::nullopt;
    }
    return path;
}

void runAndWait(const Command&) {}

void runInBackground(const Command&) {}

// emscripten sets HOME to /home/web_user.
std::string userDataHome() {
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share";
    return "";
}

// Standard error goes to the browser console, where probing noise does no harm.
int muteStderr() {
    return -1;
}

void restoreStderr(int) {}

bool replaceFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    persist(to);
    return true;
}

void ignoreFileSizeSignal() {}

// A page has no program file and starts no programs, so `--watch` has
// nothing to run: it reports that it could not start the game.
std::string ownProgramPath() {
    return {};
}

struct ChildProcess {};

std::shared_ptr<ChildProcess> startChild(const std::vector<std::string>&) {
    return nullptr;
}

std::optional<int> childEnded(ChildProcess&) {
    return -1;
}

void stopChild(ChildProcess&) {}

struct FolderWatch::State {};

FolderWatch::FolderWatch() : state_(std::make_unique<State>()) {}

FolderWatch::~FolderWatch() = default;

void FolderWatch::add(const std::string&) {}

void FolderWatch::wait(int) {}

// clang-format off
EM_JS(int, shortestExponential, (double d, char* out, int size), {
    return stringToUTF8(d.toExponential(), out, size);
});
// clang-format on

// The C++ library here has no floating-point to_chars, and its printf and
// strtod work in software 128-bit floats (trying each precision cost a JSON
// number tens of microseconds). Whole numbers are their own digits; others
// take JavaScript's toExponential(), which gives the same shortest digits
// ("1.5e+0"), the exponent then widened to two digits as to_chars writes it.
char* shortestScientific(char* first, char*, double d) {
    char* p = first;
    if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
        if (std::signbit(d)) *p++ = '-';
        char digits[20];
        char* end =
            std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(std::fabs(d))).ptr;
        int exponent = static_cast<int>(end - digits) - 1;
        while (end > digits + 1 && end[-1] == '0')
            --end;
        *p++ = digits[0];
        if (end > digits + 1) {
            *p++ = '.';
            for (const char* q = digits + 1; q < end; ++q)
                *p++ = *q;
        }
        *p++ = 'e';
        *p++ = '+';
        *p++ = static_cast<char>('0' + exponent / 10);
        *p++ = static_cast<char>('0' + exponent % 10);
        return p;
    }
    if (!std::isfinite(d)) {
        const char* name = std::isnan(d) ? "nan" : d < 0 ? "-inf" : "inf";
        size_t n = std::strlen(name);
        std::memcpy(first, name, n);
        return first + n;
    }
    char text[40];
    shortestExponential(d, text, sizeof text);
    char* e = std::strchr(text, 'e');
    size_t mantissa = static_cast<size_t>(e - text);
    std::memcpy(p, text, mantissa);
    p += mantissa;
    *p++ = 'e';
    *p++ = e[1];
    if (e[3] == '\0') *p++ = '0';
    for (const char* q = e + 2; *q; ++q)
        *p++ = *q;
    return p;
}

bool hostPacesFrames() {
    return true;
}

// clang-format would split JavaScript's operators.
// clang-format off
EM_ASYNC_JS(void, waitForAnimationFrame, (), {
    if (Module.krinFrameShown) Module.krinFrameShown();
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});
// clang-format on

void waitForFrame() {
    waitForAnimationFrame();
}
#endif
