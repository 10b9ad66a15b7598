#pragma once

#include "base/JuceHeader.h"

class SystemData;
class AlertSound;

// Process-wide services, created and deleted by the application object.
// Tests and vxtool create the ones they need themselves.
extern UndoManager* undoManager;
extern ApplicationCommandManager* commandManager;
extern AudioFormatManager* formatManager;
extern AudioDeviceManager* deviceManager;
extern SystemData* systemData;
// The program's alert sound on the device (null without a device).
extern AlertSound* alertSound;

// Sample rate of the open course's audio (44100 when no course is open).
extern double courseSampleRate;
// The waveform strip shows 70 * stripZoom pixels per second of audio.
extern double stripZoom;
// Vertical scale of every waveform drawing, following the mixer's volume.
extern float waveformGain;

// The application's name and version text.
extern const char* const vxApplicationName;
extern const char* const vxApplicationVersion;

// The time-out for stopping the program's audio threads (read-ahead,
// meters, the recorder's writer): wait until they have stopped. They stop
// at once when asked, but a busy machine can keep one from running for
// seconds, and a thread that outlasts a time-out is killed by force, which
// can take the program down with it.
constexpr int untilStopped = -1;
