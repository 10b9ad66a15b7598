#pragma once

#include "base/JuceHeader.h"
#include "views/ListenerCalls.h"

// One sentence of the open course as a component: a block of the waveform
// strip (ThumbSentence) or a card on a page (LearnSentence, ReviewSentence).
// It holds only the sentence's sample bounds and two display flags; gestures
// are reported to its listeners, which the course model implements.
class SentenceComponent : public Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void sentenceToFrontRequested (SentenceComponent*) = 0;
        // The strip block's startSample / endSample already hold the new edge.
        virtual void sentenceStartChanged (SentenceComponent* thumb) = 0;
        virtual void sentenceEndChanged (SentenceComponent* thumb) = 0;
        // x in pixels from the block's left edge.
        virtual void sentenceSplitRequested (SentenceComponent* thumb, int x) = 0;
        virtual void sentenceMouseDown (SentenceComponent*) = 0;
        virtual void sentenceDragged (SentenceComponent* thumb, int x) = 0;
        // x in pixels from the left edge, or -1 for no position.
        virtual void sentenceClicked (SentenceComponent*, int x) = 0;
        virtual void foreignTextEdited (SentenceComponent* card, const String& text) = 0;
        virtual void nativeTextEdited (SentenceComponent* card, const String& text) = 0;
        virtual void stopPlaybackRequested (SentenceComponent* card) = 0;
        virtual void sentenceReviewed (SentenceComponent* card, bool counted) = 0;
        virtual void sentenceReviewFailed (SentenceComponent* card) = 0;
        // The card's own sentence joins the review (an exercise was made of
        // it); nothing when it is already in it.
        virtual void sentenceJoinReviewRequested (SentenceComponent* card) = 0;
        // The card's sentence plays from word `word` of its foreign text
        // (counted between white space from 0); alone: only that word.
        virtual void sentenceWordPlayRequested (SentenceComponent* card, int word, bool alone)
        {
            ignoreUnused (card, word, alone);
        }
    };

    SentenceComponent (AudioThumbnail& thumbnail, int startSample, int endSample);
    ~SentenceComponent() override;

    // Stores the highlight flag and repaints when it changes.
    virtual void setSelected (bool shouldBeSelected);
    // Stores the unfamiliar flag; each kind of sentence shows it its own way.
    virtual void setNeedReview (bool shouldNeedReview) = 0;
    // Applies the text fonts and colours of the settings (page cards only).
    virtual void applyTextStyle() {}
    // Opens or switches the card's text editor (learning cards only).
    virtual void switchTextEditor() {}

    // Adding a listener that is already there does nothing.
    void addListener (Listener*);
    void removeListener (Listener*);

    int getStartSample() const noexcept { return startSample; }
    int getEndSample() const noexcept { return endSample; }
    // Set the cached bounds; repaint only when the value changes.
    void setStartSample (int newStart);
    void setEndSample (int newEnd);

    bool isSelected() const noexcept { return selected; }
    bool isNeedReview() const noexcept { return needReview; }

    AudioThumbnail& getThumbnail() const noexcept { return thumbnail; }

protected:
    // Calls every listener, from the last added to the first; safe when a
    // listener removes itself or others during the call.
    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        callListenersBackwards (listeners, std::forward<Callback> (callback));
    }

    int startSample = 0;
    int endSample = 0;
    AudioThumbnail& thumbnail;
    Array<Listener*> listeners;
    bool selected = false;
    bool needReview = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SentenceComponent)
};
