#include "base/Globals.h"

UndoManager* undoManager = nullptr;
ApplicationCommandManager* commandManager = nullptr;
AudioFormatManager* formatManager = nullptr;
AudioDeviceManager* deviceManager = nullptr;
SystemData* systemData = nullptr;
AlertSound* alertSound = nullptr;

double courseSampleRate = 44100.0;
double stripZoom = 1.0;
float waveformGain = 1.0f;

const char* const vxApplicationName = "vX";
const char* const vxApplicationVersion = "2.2.1003";
