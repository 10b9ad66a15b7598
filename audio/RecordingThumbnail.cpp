/*
 * Redraws the waveform whenever the audio thumbnail it listens to reports a change, working out
 * the time axis anew from the take's current length at each paint.
 */
#include "audio/RecordingThumbnail.h"

RecordingThumbnail::RecordingThumbnail()
{
    setInterceptsMouseClicks (false, false);
    thumbnail.addChangeListener (this);
}

RecordingThumbnail::~RecordingThumbnail()
{
    thumbnail.removeChangeListener (this);
}

void RecordingThumbnail::clear()
{
    thumbnail.clear();
    repaint();
}

double RecordingThumbnail::getShownSeconds() const
{
    const double length = thumbnail.getTotalLength();

    if (length <= 0.0)
        return 0.0;

    // With the switch off, a 12 s take fills two fifths of the width; a 45 s one fills it all.
    return showWholeRecording ? length : jmax (length, minimumShownSeconds);
}

void RecordingThumbnail::paint (Graphics& g)
{
    g.setColour (waveformColour);

    if (const double end = getShownSeconds(); end > 0.0)
        thumbnail.drawChannels (g, getLocalBounds().reduced (2), 0.0, end, 1.0f);
}

void RecordingThumbnail::changeListenerCallback (ChangeBroadcaster* source)
{
    if (source == &thumbnail)
        repaint();
}
