#include "views/SentencesContainer.h"
#include "views/SentenceMenu.h"

SentencesContainer::SentencesContainer() = default;
SentencesContainer::~SentencesContainer() = default;

void SentencesContainer::addAllSentences()
{
    if (sentences != nullptr)
        for (auto* s : *sentences)
            addAndMakeVisible (s);

    resized();
}

void SentencesContainer::sentenceInserted (int) {}
void SentencesContainer::sentenceRemoved (int, int) {}

void SentencesContainer::mouseUp (const MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        SentenceMenu::show (SentenceMenu::background);
}

void SentencesContainer::parentSizeChanged()
{
    resized();
}
