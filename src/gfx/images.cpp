#include "gfx/images.h"
#include "gfx/color.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "runner/error.h"

#include <raylib.h>
#include <string>
#include <unordered_map>

namespace {
// Uploaded on an image's first draw in a window, freed when that window closes.
std::unordered_map<std::string, Texture2D> textures;

const Texture2D& textureOf(const std::string& path) {
    auto found = textures.find(path);
    if (found != textures.end()) return found->second;
    Texture2D texture = LoadTexture(path.c_str());
    if (texture.id == 0) error("couldnt draw " + path + ", is it really an image?");
    return textures.emplace(path, texture).first->second;
}

// An entry of the options table, or null.
Value option(Environment* options, const char* key) {
    if (!options) return Value();
    Value* v = options->find(key);
    return v ? *v : Value();
}

// A vector2 entry, or `fallback` when missing; any other kind is misuse.
::Vector2 pixelsOption(Environment* options, const char* key, ::Vector2 fallback) {
    Value v = option(options, key);
    if (v.isNull()) return fallback;
    if (!v.is(ValueType::Vector2)) error(std::string("drawImage ") + key + " must be a Vector2");
    return {static_cast<float>(intView(v.x())), static_cast<float>(intView(v.y()))};
}

double numberOption(Environment* options, const char* key, double fallback) {
    Value v = option(options, key);
    if (v.isNull()) return fallback;
    if (!v.is(ValueType::Number)) error(std::string("drawImage ") + key + " must be a number");
    return v.num();
}
} // namespace

Value drawImage(Args args) {
    if (args.size() < 3) error("drawImage needs (image, x, y) or (image, x, y, options)");
    requireWindow();
    if (!args[0].is(ValueType::Image)) error("drawImage needs an image from load()");
    Environment* options = nullptr;
    if (args.size() > 3 && !args[3].isNull()) {
        if (!args[3].is(ValueType::Table)) error("drawImage options must be a table");
        options = args[3].env();
    }
    // Options are checked before the file is, so a typo shows on any image.
    ::Vector2 frame = pixelsOption(options, "frame", {0, 0});
    Value frameSize = option(options, "frameSize");
    ::Vector2 size = pixelsOption(options, "frameSize", {0, 0});
    ::Vector2 origin = pixelsOption(options, "origin", {0, 0});
    float scale = narrow(numberOption(options, "scale", 1.0));
    float rotation = narrow(numberOption(options, "rotation", 0.0));
    Value tint = option(options, "tint");

    const Texture2D& texture = textureOf(static_cast<MediaObj*>(args[0].obj)->path);
    // Without a frame size, the rest of the image from the frame on.
    if (frameSize.isNull())
        size = {static_cast<float>(texture.width) - frame.x,
                static_cast<float>(texture.height) - frame.y};

    // A negative source size mirrors the cell in place.
    Rectangle source{frame.x, frame.y, size.x, size.y};
    if (option(options, "flipX").truthy()) source.width = -source.width;
    if (option(options, "flipY").truthy()) source.height = -source.height;
    // The top-left corner sits at x, y; the origin is the pivot of the rotation.
    ::Vector2 pivot{origin.x * scale, origin.y * scale};
    Rectangle dest{static_cast<float>(intView(args[1])) + pivot.x,
                   static_cast<float>(intView(args[2])) + pivot.y, size.x * scale, size.y * scale};
    DrawTexturePro(texture, source, dest, pivot, rotation,
                   tint.isNull() ? WHITE : parseColor(tint));
    return Value();
}

void releaseImageTextures() {
    for (auto& [path, texture] : textures)
        UnloadTexture(texture);
    textures.clear();
}
