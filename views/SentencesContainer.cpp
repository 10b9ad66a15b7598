#include "views/SentencesContainer.h"
#include "views/SentenceMenu.h"

SentencesContainer::SentencesContainer() = default;
// (The row may go first: the container doesn't touch it when it goes.)
SentencesContainer::~SentencesContainer() = default;

void SentencesContainer::setSentences (SentenceRow* sentencesToShow)
{
    if (sentences != nullptr)
    {
        sentences->onMade = nullptr;
        sentences->onChanged = nullptr;
    }

    sentences = sentencesToShow;

    if (sentences != nullptr)
    {
        Component::SafePointer<SentencesContainer> container (this);

        sentences->onMade = [container] (int index, SentenceComponent* s)
        {
            if (container != nullptr)
                container->sentenceMade (index, s);
        };

        sentences->onChanged = [container] (int index)
        {
            if (container != nullptr)
                container->sentenceChanged (index);
        };
    }
}

void SentencesContainer::addAllSentences()
{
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
