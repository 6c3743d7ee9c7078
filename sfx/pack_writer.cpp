/*
 * Writes a packed program: a copy of the stub, then each entry as a record of name length, name,
 * data length and data, then a trailer of the payload's total length and the marker. Files are
 * copied in fixed-size chunks, so memory use does not grow with the game. Everything goes to the
 * output's name plus '.packing', which replaces the output only once complete, marked executable
 * and with no stop requested.
 */
#include "format.hpp"
#include "packing.hpp"
#include "platform.hpp"

#include <algorithm>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace sfx {

namespace {

constexpr std::size_t chunkSize = 256 * 1024;

// Copies exactly size bytes: a file that shrank after its size was taken fails the read and is
// refused, while bytes added since are left out, so the length already written stays true.
void appendFile(std::ostream& out, const fs::path& source, std::uint64_t size) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw PackError("cannot read '" + source.string() + "'");
    std::vector<char> buffer(chunkSize);
    while (size > 0) {
        auto chunk = static_cast<std::streamsize>(std::min<std::uint64_t>(size, buffer.size()));
        if (!in.read(buffer.data(), chunk)) {
            throw PackError("'" + source.string() + "' changed while it was being packed");
        }
        out.write(buffer.data(), chunk);
        size -= static_cast<std::uint64_t>(chunk);
    }
}

// Gives the entry's size in the payload.
std::uint64_t appendEntry(std::ostream& out, const PackEntry& entry) {
    // The size is taken before copying because it is written ahead of the data. For a 5-byte name
    // and a 100-byte file the record takes nameLengthSize + 5 + dataLengthSize + 100 bytes, the
    // sum returned.
    std::uint64_t size = fs::file_size(entry.source);
    writeLittleEndian(out, entry.name.size(), nameLengthSize);
    out.write(entry.name.data(), static_cast<std::streamsize>(entry.name.size()));
    writeLittleEndian(out, size, dataLengthSize);
    appendFile(out, entry.source, size);
    return nameLengthSize + entry.name.size() + dataLengthSize + size;
}

void refuseToOverwriteAnInput(const fs::path& output, const fs::path& stub,
                              const std::vector<PackEntry>& entries) {
    // With no file at the output nothing can be overwritten; otherwise any input that is the same
    // file, even under another path or through a link, is refused.
    if (!fs::exists(output)) return;
    auto refuseIfSame = [&](const fs::path& input) {
        if (fs::equivalent(output, input)) {
            throw PackError("the output '" + output.string() + "' would overwrite its own input '" +
                            input.string() + "'");
        }
    };
    refuseIfSame(stub);
    for (const auto& entry : entries)
        refuseIfSame(entry.source);
}

} // namespace

void writePackedGame(const fs::path& output, const fs::path& stub,
                     const std::vector<PackEntry>& entries) {
    if (!fs::is_regular_file(stub)) {
        throw PackError("launcher stub not found: '" + stub.string() +
                        "' (choose one with --stub)");
    }
    refuseToOverwriteAnInput(output, stub, entries);

    // Written beside the output and put in its place only when complete: a full disk or a
    // stop halfway leaves an earlier build as it was.
    fs::path temporary = output;
    temporary += ".packing";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw PackError("cannot write '" + output.string() + "'");
    try {
        // The payload starts right after the stub and its total length goes into the trailer at
        // the very end of the file.
        appendFile(out, stub, fs::file_size(stub));
        std::uint64_t payloadLength = 0;
        for (const auto& entry : entries) {
            if (stopRequest() != 0)
                throw PackError("stopped before '" + output.string() + "' was done");
            payloadLength += appendEntry(out, entry);
        }
        writeLittleEndian(out, payloadLength, dataLengthSize);
        out.write(trailerMarker.data(), static_cast<std::streamsize>(trailerMarker.size()));
        // Closing flushes the buffer, so a full disk may show only here; the fail check then
        // covers every write above.
        out.close();
        if (out.fail()) throw PackError("cannot write '" + output.string() + "'");
        markExecutable(temporary);
        if (stopRequest() != 0)
            throw PackError("stopped before '" + output.string() + "' was done");
        if (!replaceFile(temporary, output))
            throw PackError("cannot put the packed game in place of '" + output.string() + "'");
    } catch (...) {
        // Closed before removal so the half-written file is no longer held open.
        out.close();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

} // namespace sfx
