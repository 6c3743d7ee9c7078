#pragma once
#include "lang/value.h"

// Sound effects and music played in-process through raylib's audio module.
// The first play opens the audio device; without one everything stays silent.

// `sound`: short effects, decoded once per file and free to overlap.
Value soundPlay(Args args);
Value soundStop(Args args);
Value soundIsPlaying(Args args);

// `music`: one track at a time, streamed from its file.
Value musicPlay(Args args);
Value musicStop(Args args);
Value musicPause(Args args);
Value musicResume(Args args);
Value musicIsPlaying(Args args);

// Tops up the music stream; the frame loop calls it once per frame.
void keepMusicFed();
