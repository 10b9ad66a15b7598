#pragma once

#include "base/JuceHeader.h"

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

// Writes a snapshot of the component as a PNG picture into the artefacts.
void savePicture (Component& c, const String& name);

// How many pixels of the picture's area have about this colour (each
// channel within 24).
int countPixels (const Image& image, Rectangle<int> area, Colour colour);

// "en", "zh-hans" or "zh-hant" for Language 1, 2 and 3 of the settings.
inline String languageTag (int language) { return language == 1 ? "en" : language == 2 ? "zh-hans" : "zh-hant"; }
