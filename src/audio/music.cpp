// `music`: one track at a time, streamed from its file and topped up by the
// frame loop.
#include "audio/audio.h"
#include "audio/device.h"
#include "lib/options.h"
#include "runner/error.h"

#include <raylib.h>

#include <algorithm>
#include <string>

namespace {
// Frames per half of the stream buffer: about 0.19 s at 44.1 kHz, so a slow
// frame or two (a level loading) does not run the stream dry.
constexpr unsigned int kStreamHalf = 8192;

Music track{};
std::string trackPath; // empty while no track is open

void closeTrack() {
    if (trackPath.empty()) return;
    UnloadMusicStream(track);
    track = Music{};
    trackPath.clear();
}
} // namespace

Value musicPlay(Args args) {
    const std::string& path = audioFile(args, "music.play needs audio object");
    Environment* options = optionsArg(args, 1, "music.play");
    double volume = optionNumber(options, "music.play", "volume", 1);
    bool loop = true;
    if (const Value* v = optionEntry(options, "loop")) {
        if (!v->is(ValueType::Boolean)) error("music.play loop must be a boolean");
        loop = v->flag();
    }
    if (!audioDeviceReady()) return Value();
    if (path != trackPath) {
        closeTrack();
        SetAudioStreamBufferSizeDefault(kStreamHalf);
        Music opened = LoadMusicStream(path.c_str());
        SetAudioStreamBufferSizeDefault(0);
        if (!IsMusicValid(opened)) error("couldnt play " + path + ", is it a sound file?");
        track = opened;
        trackPath = path;
    }
    // Playing again starts the track over.
    StopMusicStream(track);
    track.looping = loop;
    SetMusicVolume(track, static_cast<float>(volume != volume ? 0 : std::clamp(volume, 0.0, 1.0)));
    PlayMusicStream(track);
    return Value();
}

Value musicStop(Args) {
    if (!trackPath.empty()) StopMusicStream(track);
    return Value();
}

Value musicPause(Args) {
    if (!trackPath.empty()) PauseMusicStream(track);
    return Value();
}

Value musicResume(Args) {
    if (!trackPath.empty()) ResumeMusicStream(track);
    return Value();
}

Value musicIsPlaying(Args) {
    return Value::boolean(!trackPath.empty() && IsMusicStreamPlaying(track));
}

void keepMusicFed() {
    if (!trackPath.empty()) UpdateMusicStream(track);
}
