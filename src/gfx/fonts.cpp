#include "gfx/fonts.h"
#include "gfx/color.h"
#include "gfx/window.h"
#include "lib/modules.h"
#include "runner/error.h"
#include "runner/watch.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <raylib.h>
#include <string>
#include <vector>

namespace {
// Above this the atlas of one font would take hundreds of megabytes;
// text is drawn larger by scaling anyway.
constexpr int32_t maxFontSize = 256;
constexpr int glyphPadding = 4;

// Glyphs and their atlas are made once per file and size, without a window;
// the texture is uploaded on the first draw in each window.
struct LoadedFont {
    Font font{};
    Image atlas{};
};
std::map<std::pair<std::string, int32_t>, LoadedFont> fonts;

uint32_t bigEndian(const unsigned char* at, int bytes) {
    uint32_t n = 0;
    for (int i = 0; i < bytes; ++i)
        n = n << 8 | at[i];
    return n;
}

// The glyph reader trusts the offsets in the file, so a file that is no
// font, or a cut-off one, is turned away before it gets there: a TrueType
// or OpenType signature and a table directory whose tables lie in the file.
bool looksLikeFont(const unsigned char* data, int size) {
    if (!data || size < 12) return false;
    uint32_t tag = bigEndian(data, 4);
    if (tag != 0x00010000 && tag != 0x4F54544F /* OTTO */ && tag != 0x74727565 /* true */)
        return false;
    uint32_t tables = bigEndian(data + 4, 2);
    if (12 + 16 * static_cast<uint64_t>(tables) > static_cast<uint64_t>(size)) return false;
    for (uint32_t i = 0; i < tables; ++i) {
        const unsigned char* entry = data + 12 + 16 * i;
        uint64_t offset = bigEndian(entry + 8, 4), length = bigEndian(entry + 12, 4);
        if (offset + length > static_cast<uint64_t>(size)) return false;
    }
    return true;
}

// Printable ASCII and Latin-1.
std::vector<int> codepoints() {
    std::vector<int> points;
    for (int c = 32; c < 127; ++c)
        points.push_back(c);
    for (int c = 160; c < 256; ++c)
        points.push_back(c);
    return points;
}

LoadedFont& loadFont(const std::string& given, const std::string& path, int32_t size) {
    auto key = std::make_pair(path, size);
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    if (!std::ifstream(path, std::ios::binary)) error("File not found: " + given);
    int bytes = 0;
    unsigned char* data = LoadFileData(path.c_str(), &bytes);
    std::vector<int> points = codepoints();
    int count = 0;
    GlyphInfo* glyphs = looksLikeFont(data, bytes)
                            ? LoadFontData(data, bytes, size, points.data(),
                                           static_cast<int>(points.size()), FONT_DEFAULT, &count)
                            : nullptr;
    UnloadFileData(data);
    if (!glyphs) error("couldnt read the font " + given + ", is it a TTF or OTF file?");
    LoadedFont loaded;
    loaded.font.baseSize = size;
    loaded.font.glyphCount = count;
    loaded.font.glyphPadding = glyphPadding;
    loaded.font.glyphs = glyphs;
    loaded.atlas = GenImageFontAtlas(glyphs, &loaded.font.recs, count, size, glyphPadding, 0);
    return fonts.emplace(key, loaded).first->second;
}

int32_t checkedSize(const Value& v) {
    int32_t size = intView(v);
    if (size < 1 || size > maxFontSize) error("font size must be between 1 and 256");
    return size;
}

// The font a font value names: loaded again if it was never loaded here.
LoadedFont& fontOf(const Value& value, const char* message) {
    Environment* t = value.is(ValueType::Table) ? value.env() : nullptr;
    Value* path = t ? t->find("path") : nullptr;
    Value* size = t ? t->find("size") : nullptr;
    if (!path || !size || !path->is(ValueType::String) || !size->is(ValueType::Number))
        error(message);
    return loadFont(path->text(), path->text(), checkedSize(*size));
}
} // namespace

Value fontLoad(Args args) {
    if (args.size() < 2) error("font.load needs (path, size)");
    int32_t size = checkedSize(args[1]);
    const std::string& given = args[0].text();
    std::string path = resolvePath(given);
    noteLoadedFile(path);
    loadFont(given, path, size);
    Value font = Value::newTable();
    font.env()->set("path", Value::string(path));
    font.env()->set("size", Value::number(size));
    return font;
}

Value fontDraw(Args args) {
    if (args.size() < 5) error("font.draw needs (font, text, x, y, size, color)");
    requireWindow();
    LoadedFont& loaded = fontOf(args[0], "font.draw needs a font from font.load");
    if (loaded.font.texture.id == 0) {
        loaded.font.texture = LoadTextureFromImage(loaded.atlas);
        SetTextureFilter(loaded.font.texture, TEXTURE_FILTER_BILINEAR);
    }
    ::Vector2 at{static_cast<float>(intView(args[2])), static_cast<float>(intView(args[3]))};
    DrawTextEx(loaded.font, args[1].text().c_str(), at, static_cast<float>(intView(args[4])), 0,
               args.size() > 5 ? parseColor(args[5]) : WHITE);
    return Value();
}

Value fontMeasure(Args args) {
    if (args.size() < 3) error("font.measure needs (font, text, size)");
    Font font = fontOf(args[0], "font.measure needs a font from font.load").font;
    // Measuring reads only the glyphs, but raylib skips a font without a
    // texture; this copy claims one so text measures before a window opens.
    if (font.texture.id == 0) font.texture.id = 1;
    ::Vector2 size =
        MeasureTextEx(font, args[1].text().c_str(), static_cast<float>(intView(args[2])), 0);
    return Value::vector2(size.x, size.y);
}

void releaseFontTextures() {
    for (auto& [key, loaded] : fonts) {
        if (loaded.font.texture.id != 0) UnloadTexture(loaded.font.texture);
        loaded.font.texture = Texture2D{};
    }
}
