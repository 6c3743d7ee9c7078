// `sound`: effects decoded once per file, each play on a free voice.
#include "audio/audio.h"
#include "audio/device.h"
#include "lib/options.h"
#include "runner/error.h"

#include <raylib.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {
// A shot fired while the last one still rings needs a second voice; past
// this many the oldest one starts over instead.
constexpr size_t kMaxVoices = 16;

struct Voices {
    Sound base{};               // owns the samples
    std::vector<Sound> aliases; // share them
    size_t next = 0;            // the voice to take over when all are busy
    Sound& voice(size_t i) { return i == 0 ? base : aliases[i - 1]; }
    size_t count() const { return aliases.size() + 1; }
};

std::unordered_map<std::string, Voices> loaded;
std::unordered_set<std::string> checkedSilently; // decoded once without a device

// Clamped into 0..1; NaN gives `fallback`.
double unit(double v, double fallback) {
    return v != v ? fallback : std::clamp(v, 0.0, 1.0);
}

[[noreturn]] void undecodable(const std::string& path) {
    error("couldnt play " + path + ", is it a sound file?");
}

// The voices of a file, decoding it on its first play; null without a device.
Voices* voicesOf(const std::string& path) {
    if (!audioDeviceReady()) {
        // Still tell a broken file from a good one, the same on every machine.
        if (checkedSilently.insert(path).second) {
            Wave wave = LoadWave(path.c_str());
            bool ok = IsWaveValid(wave);
            UnloadWave(wave);
            if (!ok) undecodable(path);
        }
        return nullptr;
    }
    auto it = loaded.find(path);
    if (it != loaded.end()) return &it->second;
    Sound sound = LoadSound(path.c_str());
    if (!IsSoundValid(sound)) undecodable(path);
    Voices& v = loaded[path];
    v.base = sound;
    return &v;
}

Sound& freeVoice(Voices& v) {
    for (size_t i = 0; i < v.count(); ++i)
        if (!IsSoundPlaying(v.voice(i))) return v.voice(i);
    if (v.count() < kMaxVoices) {
        Sound alias = LoadSoundAlias(v.base);
        if (IsSoundValid(alias)) {
            v.aliases.push_back(alias);
            return v.aliases.back();
        }
    }
    Sound& oldest = v.voice(v.next % v.count());
    v.next = (v.next + 1) % v.count();
    return oldest;
}
} // namespace

Value soundPlay(Args args) {
    const std::string& path = audioFile(args, "sound.play needs audio object");
    Environment* options = optionsArg(args, 1, "sound.play");
    double volume = optionNumber(options, "sound.play", "volume", 1);
    double pitch = optionNumber(options, "sound.play", "pitch", 1);
    double pan = optionNumber(options, "sound.play", "pan", 0.5);
    if (!(pitch > 0)) error("sound.play pitch must be above 0");
    Voices* voices = voicesOf(path);
    if (!voices) return Value();
    Sound& s = freeVoice(*voices);
    SetSoundVolume(s, static_cast<float>(unit(volume, 0)));
    SetSoundPitch(s, static_cast<float>(pitch));
    // raylib pans from -1 (left) to 1 (right).
    SetSoundPan(s, static_cast<float>(unit(pan, 0.5) * 2 - 1));
    PlaySound(s);
    return Value();
}

Value soundStop(Args args) {
    const std::string& path = audioFile(args, "sound.stop needs audio object");
    auto it = loaded.find(path);
    if (it != loaded.end())
        for (size_t i = 0; i < it->second.count(); ++i)
            StopSound(it->second.voice(i));
    return Value();
}

Value soundIsPlaying(Args args) {
    const std::string& path = audioFile(args, "sound.isPlaying needs audio object");
    auto it = loaded.find(path);
    if (it != loaded.end())
        for (size_t i = 0; i < it->second.count(); ++i)
            if (IsSoundPlaying(it->second.voice(i))) return Value::boolean(true);
    return Value::boolean(false);
}
