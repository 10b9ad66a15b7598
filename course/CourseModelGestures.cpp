#include "course/CourseModel.h"
#include "course/CourseModelSupport.h"
#include "course/CourseIds.h"
#include "course/CourseValues.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "views/ThumbSentence.h"
#include "views/LearnSentence.h"
#include "views/ReviewSentence.h"

using namespace CourseIds;
using namespace CourseModelSupport;

// The gestures of the sentence components (SentenceComponent::Listener):
// the course model's answers to clicks, drags and typed texts.
int CourseModel::getThumbX (int index) const
{
    if (auto* thumb = thumbSentences[index])
        return thumb->getX();

    return 0;
}

void CourseModel::setStatusField (int field, const String& text)
{
    if (controller != nullptr)
        controller->setStatusField (field, text);
}

void CourseModel::sentenceToFrontRequested (SentenceComponent* s)
{
    s->toFront (true);
}

void CourseModel::sentenceMouseDown (SentenceComponent* s)
{
    const int index = indexOfSentence (s);

    if (index != currentIndex)
        highlightSentence (index, false);
}

void CourseModel::sentenceDragged (SentenceComponent* s, int x)
{
    const int index = thumbSentences.indexOf (s);

    if (index < 0)
        return;

    if (! s->isSelected())
        highlightSentence (index, false);

    const double t = jmin ((x + getThumbX (index)) / 70.0 / stripZoom, getSentenceEnd (index) / courseSampleRate);

    if (controller != nullptr)
        controller->showPlaybackTime (t);
}

void CourseModel::sentenceClicked (SentenceComponent* s, int x)
{
    const int index = indexOfSentence (s);

    if (index < 0)
        return;

    const bool isThumb = thumbSentences.contains (s);
    int p = getThumbX (index);

    if (index == currentIndex)
    {
        // A negative x (from a page card) seeks nothing.
        if (controller != nullptr)
            controller->cueCurrentSentence (false, x / 70.0 / stripZoom);

        if (x > 0)
            p += x;
    }
    else
    {
        highlightSentence (index, true);

        if (controller != nullptr)
            controller->cueCurrentSentence (true, 0.0);
    }

    if (controller != nullptr)
    {
        controller->scrollToCurrentSentence (! isThumb, isThumb);

        const double t = jmin (getSentenceEnd (index) / courseSampleRate, p / 70.0 / stripZoom);
        controller->showPlaybackTime (t < 0.0 ? 0.0 : t);
    }
}

void CourseModel::editSentenceText (SentenceComponent* card, const Identifier& property,
                                    const String& transactionName, const String& text)
{
    const int index = pageSentences.indexOf (card);

    if (index < 0)
        return;

    ScopedTransaction transaction (transactionName);
    setSentenceProperty (index, property, text, true);
}

void CourseModel::foreignTextEdited (SentenceComponent* card, const String& text)
{
    editSentenceText (card, EnglishText, TRANS ("Input / edit foreign text"), text);
}

void CourseModel::nativeTextEdited (SentenceComponent* card, const String& text)
{
    editSentenceText (card, ChineseText, TRANS ("Input / edit native text"), text);
}

void CourseModel::stopPlaybackRequested (SentenceComponent*)
{
    if (controller != nullptr)
        controller->stopPlayback();
}

//==============================================================================
// The strip's gestures are edits of the sentence under them; the answers of
// review cards are the review bookkeeping.
void CourseModel::sentenceStartChanged (SentenceComponent* thumb)
{
    const int index = thumbSentences.indexOf (thumb);

    if (index >= 0)
        setSentenceStart (index, thumb->getStartSample());
}

void CourseModel::sentenceEndChanged (SentenceComponent* thumb)
{
    const int index = thumbSentences.indexOf (thumb);

    if (index >= 0)
        setSentenceEnd (index, thumb->getEndSample());
}

void CourseModel::sentenceSplitRequested (SentenceComponent* thumb, int x)
{
    const int index = thumbSentences.indexOf (thumb);

    if (index >= 0)
        splitSentence (index, toPosition (x * courseSampleRate / 70.0 / stripZoom));
}

