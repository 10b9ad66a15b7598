#pragma once

#include "app/JuceHeader.h"

// A few English lines with their Chinese translations, spoken by espeak-ng
// at 44.1 kHz mono with 0.8 s pauses between them.
struct SpokenLine
{
    const char* english;
    const char* chinese;
    bool unfamiliar;
};

extern const SpokenLine spokenLines[4];

// Makes "talk.wav" of the spoken lines in the folder; the sentence starts
// fall in the middle of each pause. An invalid File when a tool failed.
File makeSpokenRecording (const File& folder, Array<int64>& sentenceStarts, int64& totalSamples);

// Where tests keep their pictures: $VX_ARTEFACTS, else a folder of the
// test's documents.
File artefactsFolder();

// Photographs a component into the artefacts folder under `name` (which may
// hold a subfolder), replacing an older picture.
void savePicture (Component& component, const String& name);

// The file-name tag of interface language 1, 2 or 3: "en", "zh-hans", "zh-hant".
String languageTag (int language);
