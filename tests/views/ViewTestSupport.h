#pragma once

#include "base/JuceHeader.h"
#include "views/SentenceComponent.h"

#include <vector>

// A mouse event for a component as JUCE would deliver it: positions are
// local to the component; downPosition is where the button went down.
inline MouseEvent makeMouseEvent (Component& component, Point<float> position, Point<float> downPosition,
                                  ModifierKeys mods = ModifierKeys (ModifierKeys::leftButtonModifier),
                                  int clicks = 1)
{
    const auto now = Time::getCurrentTime();
    return MouseEvent (Desktop::getInstance().getMainMouseSource(), position, mods,
                       MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                       &component, &component, now, downPosition, now, clicks, position != downPosition);
}

inline const ModifierKeys leftButton (ModifierKeys::leftButtonModifier);
inline const ModifierKeys rightButton (ModifierKeys::rightButtonModifier);

// Records every callback of the sentence components it listens to, as text:
// "clicked 12", "dragged 0", "start" ...
struct RecordingSentenceListener : public SentenceComponent::Listener
{
    void sentenceToFrontRequested (SentenceComponent*) override { calls.push_back ("front"); }
    void sentenceStartChanged (SentenceComponent* s) override { calls.push_back ("start " + String (s->getStartSample())); }
    void sentenceEndChanged (SentenceComponent* s) override { calls.push_back ("end " + String (s->getEndSample())); }
    void sentenceSplitRequested (SentenceComponent*, int x) override { calls.push_back ("split " + String (x)); }
    void sentenceMouseDown (SentenceComponent*) override { calls.push_back ("down"); }
    void sentenceDragged (SentenceComponent*, int x) override { calls.push_back ("dragged " + String (x)); }
    void sentenceClicked (SentenceComponent*, int x) override { calls.push_back ("clicked " + String (x)); }
    void foreignTextEdited (SentenceComponent*, const String& t) override { calls.push_back ("foreign " + t); }
    void nativeTextEdited (SentenceComponent*, const String& t) override { calls.push_back ("native " + t); }
    void stopPlaybackRequested (SentenceComponent*) override { calls.push_back ("stop"); }
    void sentenceReviewed (SentenceComponent*, bool counted) override { calls.push_back (counted ? "reviewed counted" : "reviewed"); }
    void sentenceReviewFailed (SentenceComponent*) override { calls.push_back ("failed"); }
    void sentenceJoinReviewRequested (SentenceComponent*) override { calls.push_back ("join"); }
    void sentenceWordPlayRequested (SentenceComponent*, int word, bool alone) override
    {
        calls.push_back ("word " + String (word) + (alone ? " alone" : ""));
    }

    std::vector<String> calls;
};
