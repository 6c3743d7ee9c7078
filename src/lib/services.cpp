#include "lib/services.h"
#include "front/parser.h"
#include "lang/scope.h"
#include "lib/json.h"
#include "lib/platform.h"
#include "runner/error.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {
// Script text put between the double quotes of a Windows command line, so
// that both the command processor and the program's argument parser give
// it back unchanged: a quote is doubled (the processor stays inside the
// quotes, the program reads one quote), and backslashes before a quote or
// the closing quote are doubled. Line breaks and other control characters
// cannot be carried; nothing is returned then.
std::optional<std::string> inWindowsQuotes(const std::string& text) {
    std::string out;
    size_t backslashes = 0;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return std::nullopt;
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 : backslashes, '\\');
        backslashes = 0;
        out += c == '"' ? "\"\"" : std::string(1, c);
    }
    out.append(backslashes * 2, '\\');
    return out;
}

// What every fetch asks of curl: give up on a server that does not answer
// or never finishes, take the URL as it is ([1-5] and {a,b} would make
// several requests), speak only http and https, also when redirected (no
// file:// reading local files), and refuse a body bigger than we keep.
constexpr size_t responseLimit = size_t{64} << 20;
constexpr int connectSeconds = 10;
constexpr int totalSeconds = 60;

// KRIN_HTTP_TIMEOUT shortens the total time-out, so that tests of a silent
// server need not wait a whole minute.
int totalTimeout() {
    const char* given = std::getenv("KRIN_HTTP_TIMEOUT");
    int seconds = given ? std::atoi(given) : 0;
    return seconds > 0 && seconds < totalSeconds ? seconds : totalSeconds;
}

std::vector<std::string> curlOptions() {
    int total = totalTimeout();
    return {"-s",
            "-g",
            "--proto",
            "=http,https",
            "--proto-redir",
            "=http,https",
            "--connect-timeout",
            std::to_string(total < connectSeconds ? total : connectSeconds),
            "--max-time",
            std::to_string(total),
            "--max-filesize",
            std::to_string(responseLimit)};
}

// The options as they stand on a Windows command line: none needs quotes.
std::string curlLine() {
    std::string line = "curl";
    for (const std::string& option : curlOptions())
        line += " " + option;
    return line;
}

// curl reads an argument that starts with "-" as an option, so such a URL
// goes through --url.
void addUrl(std::vector<std::string>& args, const std::string& url) {
    if (!url.empty() && url[0] == '-') args.push_back("--url");
    args.push_back(url);
}

Command getCommand(const std::string& url) {
    Command c;
    c.args = {"curl"};
    for (std::string& option : curlOptions())
        c.args.push_back(std::move(option));
    addUrl(c.args, url);
    if (auto u = inWindowsQuotes(url)) c.line = curlLine() + " \"" + *u + "\"";
    return c;
}

// The body goes through a file: a command line holds only so much (128 KiB
// for one argument on Linux), and the file sends every byte as it is.
Command postCommand(const std::string& url, const std::string& bodyFile) {
    Command c;
    c.args = {"curl"};
    for (std::string& option : curlOptions())
        c.args.push_back(std::move(option));
    for (const char* option : {"-X", "POST", "-H", "Content-Type: application/json"})
        c.args.push_back(option);
    c.args.push_back("--data-binary");
    c.args.push_back("@" + bodyFile);
    addUrl(c.args, url);
    auto u = inWindowsQuotes(url);
    auto f = inWindowsQuotes(bodyFile);
    if (u && f)
        c.line = curlLine() + " -X POST -H \"Content-Type: application/json\" --data-binary \"@" +
                 *f + "\" \"" + *u + "\"";
    return c;
}

// Removes the file however the request ends.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() { std::remove(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

  private:
    std::string path_;
};

// ffplay (Debian's ffmpeg package) plays every listed audio format without
// a window; "file:" keeps a path from reading as an option or a protocol.
// On Windows, PowerShell's SoundPlayer; a single quote in the path is
// doubled for PowerShell's quoted string.
Command playCommand(const std::string& path, const char* method) {
    Command c;
    c.args = {"ffplay", "-nodisp", "-autoexit", "-loglevel", "quiet", "file:" + path};
    std::string single;
    for (char ch : path)
        single += ch == '\'' ? std::string("''") : std::string(1, ch);
    if (path.find('"') == std::string::npos) {
        if (auto p = inWindowsQuotes(single))
            c.line = "powershell -Command \"(New-Object Media.SoundPlayer '" + *p + "')." + method +
                     "()\" &";
    }
    return c;
}

// curl's code for a body over --max-filesize.
constexpr int curlFileTooLarge = 63;

std::string fetch(const Command& command, const std::string& failure, const std::string& url) {
    std::optional<Output> output = readOutput(command, responseLimit);
    if (!output) error(failure);
    if (output->overLimit || output->status == curlFileTooLarge)
        error("the answer from " + url + " is bigger than 64 MiB, that's too much");
    return std::move(output->text);
}

// Whether the statement is data alone: a number (with a leading -), a
// string, true, false, null, or a table literal of those. Nothing in it
// runs when it is evaluated.
bool isData(const Node* node) {
    if (dynamic_cast<const Literal*>(node)) return true;
    if (auto* unary = dynamic_cast<const UnaryOp*>(node))
        return unary->op == "-" && dynamic_cast<const Literal*>(unary->operand.get()) &&
               unary->operand->numeric;
    if (auto* table = dynamic_cast<const TableNode*>(node)) {
        for (auto& [key, value] : table->entries)
            if (!isData(value.get())) return false;
        return true;
    }
    return false;
}

// The response is read as one statement of the language, in a scope that
// sees no names. Only data is evaluated: a server must not be able to run
// code in the game. A control-flow word in it just gives null.
Value readResponse(const std::string& body, const std::string& url) {
    TokenList tokens = tokenize(body);
    uint64_t pos = 0;
    NodePtr statement = parseStmt(tokens, pos);
    if (!statement) return Value();
    const Node* node = statement.get();
    if (dynamic_cast<const ReturnNode*>(node) || dynamic_cast<const BreakNode*>(node) ||
        dynamic_cast<const ContinueNode*>(node))
        return Value();
    if (!isData(node)) error("http.json only takes data, and " + url + " sent code");
    Scope nothing;
    ChainSwitch chain(&nothing);
    return statement->eval();
}

const std::string& audioPath(Args args, const char* message) {
    if (args.empty() || !args[0].is(ValueType::Audio)) error(message);
    return args[0].text();
}
} // namespace

Value httpGet(Args args) {
    if (args.empty()) error("http.get needs url");
    const std::string& url = args[0].text();
    return Value::string(fetch(getCommand(url), "couldn't fetch from " + url, url));
}

Value httpPost(Args args) {
    if (args.size() < 2) error("http.post needs (url, data)");
    const std::string& url = args[0].text();
    std::string data = args[1].is(ValueType::String) ? args[1].text() : valueToJson(args[1]);
    std::optional<std::string> bodyFile = writeTemporaryFile(data);
    if (!bodyFile) error("couldn't POST to " + url);
    TemporaryFile removed(*bodyFile);
    return Value::string(fetch(postCommand(url, *bodyFile), "couldn't POST to " + url, url));
}

Value httpJson(Args args) {
    if (args.empty()) error("http.json needs url");
    const std::string& url = args[0].text();
    return readResponse(fetch(getCommand(url), "couldn't fetch from " + url, url), url);
}

Value audioPlay(Args args) {
    runAndWait(playCommand(audioPath(args, "audio.play needs audio object"), "PlaySync"));
    return Value();
}

Value audioStream(Args args) {
    runInBackground(playCommand(audioPath(args, "audio.stream needs audio object"), "Play"));
    return Value();
}
