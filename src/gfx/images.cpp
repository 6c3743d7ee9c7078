#include "gfx/images.h"
#include "gfx/color.h"
#include "gfx/draw.h"
#include "gfx/window.h"
#include "lib/options.h"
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

// A vector2 option read by the integer view, as pixels are.
::Vector2 pixelsOption(Environment* options, const char* key, ::Vector2 fallback) {
    const Value* v = optionVector2(options, "drawImage", key);
    if (!v) return fallback;
    return {static_cast<float>(intView(v->x())), static_cast<float>(intView(v->y()))};
}

bool flagOption(Environment* options, const char* key) {
    const Value* v = optionEntry(options, key);
    return v && v->truthy();
}
} // namespace

Value drawImage(Args args) {
    if (args.size() < 3) error("drawImage needs (image, x, y) or (image, x, y, options)");
    requireWindow();
    if (!args[0].is(ValueType::Image)) error("drawImage needs an image from load()");
    Environment* options = optionsArg(args, 3, "drawImage");
    // Options are checked before the file is, so a typo shows on any image.
    ::Vector2 frame = pixelsOption(options, "frame", {0, 0});
    bool sized = optionEntry(options, "frameSize");
    ::Vector2 size = pixelsOption(options, "frameSize", {0, 0});
    ::Vector2 origin = pixelsOption(options, "origin", {0, 0});
    float scale = narrow(optionNumber(options, "drawImage", "scale", 1.0));
    float rotation = narrow(optionNumber(options, "drawImage", "rotation", 0.0));
    const Value* tint = optionEntry(options, "tint");

    const Texture2D& texture = textureOf(static_cast<MediaObj*>(args[0].obj)->path);
    // Without a frame size, the rest of the image from the frame on.
    if (!sized)
        size = {static_cast<float>(texture.width) - frame.x,
                static_cast<float>(texture.height) - frame.y};

    // A negative source size mirrors the cell in place.
    Rectangle source{frame.x, frame.y, size.x, size.y};
    if (flagOption(options, "flipX")) source.width = -source.width;
    if (flagOption(options, "flipY")) source.height = -source.height;
    // The top-left corner sits at x, y; the origin is the pivot of the rotation.
    ::Vector2 pivot{origin.x * scale, origin.y * scale};
    Rectangle dest{static_cast<float>(intView(args[1])) + pivot.x,
                   static_cast<float>(intView(args[2])) + pivot.y, size.x * scale, size.y * scale};
    DrawTexturePro(texture, source, dest, pivot, rotation, tint ? parseColor(*tint) : WHITE);
    return Value();
}

void releaseImageTextures() {
    for (auto& [path, texture] : textures)
        UnloadTexture(texture);
    textures.clear();
}
