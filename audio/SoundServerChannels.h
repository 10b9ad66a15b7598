#pragma once

#include "base/JuceHeader.h"

// How many channels the desktop's sound server mixes for its default output
// and input. Its devices (the "default" and "pulse" ALSA devices) accept up
// to 32 channels whatever the server plays, so the device lists ask the
// server itself.
struct SoundServerChannels
{
    int output = 0;  // 0: no server answered
    int input = 0;

    bool answered() const { return output > 0 || input > 0; }

    // Asks the server of this session (a private connection, closed again),
    // waiting at most `timeoutMs`.
    static SoundServerChannels query (int timeoutMs = 1000);

    // Whether an ALSA device of this name (or description) plays through the
    // sound server.
    static bool isServerDevice (const String& name);
};
