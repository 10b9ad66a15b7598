#pragma once

#include "base/JuceHeader.h"

class FilesBrowsePanel;

// A folder as a learner keeps recordings: "a.wav" (a quiet 440 Hz tone),
// "b.mp3" (a loud 880 Hz tone), each `seconds` long, "notes.txt" and the
// hidden ".secret.wav"; with `withExtras` also the folder "sub" and
// "part.og" (no format's extension). Invalid when ffmpeg failed.
File makeBrowseFixture (const File& folder, double seconds = 1.0, bool withExtras = false);

// The amplitudes of the two tones.
constexpr float quietLevel = 0.15f, loudLevel = 0.6f;

// The names on the tree's rows once the panel has scanned its folder.
StringArray waitForRows (FilesBrowsePanel& panel, int expectedRows, int timeoutMs = 20000);

// Writes a stored zip of the files (as a courseware package is written).
bool writeStoredZip (const File& zip, const Array<File>& entries);
