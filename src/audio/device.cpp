#include "audio/device.h"
#include "gfx/window.h"
#include "lib/platform.h"
#include "runner/error.h"

#include <raylib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
enum class Device { Unopened, Ready, Missing };
Device device = Device::Unopened;
bool nullBackend = false;

// Listens to raylib while the device opens: miniaudio falls back to its
// silent "Null" backend when no real one works, and only the log tells.
void watchOpening(int, const char* format, va_list args) {
    char line[256];
    std::vsnprintf(line, sizeof line, format, args);
    if (std::strstr(line, "Backend:") && std::strstr(line, "| Null")) nullBackend = true;
}

void closeDevice() {
    if (IsAudioDeviceReady()) CloseAudioDevice();
}
} // namespace

bool audioDeviceReady() {
    if (device != Device::Unopened) return device == Device::Ready;
    // What raylib and the backends (ALSA above all) say about every device
    // they try would only be noise here: the outcome gets one line below.
    SetTraceLogCallback(watchOpening);
    int saved = muteStderr();
    InitAudioDevice();
    bool ready = IsAudioDeviceReady() && !nullBackend;
    if (IsAudioDeviceReady() && !ready) CloseAudioDevice();
    restoreStderr(saved);
    initGraphics(); // the house log again
    if (ready) {
        device = Device::Ready;
        std::atexit(closeDevice);
        return true;
    }
    device = Device::Missing;
    std::fputs("no audio device found, the game plays without sound\n", stderr);
    std::fflush(stderr);
    return false;
}

const std::string& audioFile(Args args, const char* message) {
    if (args.empty() || !args[0].is(ValueType::Audio)) error(message);
    return args[0].text();
}
