#include "views/SentenceComponent.h"

SentenceComponent::SentenceComponent (AudioThumbnail& thumbnailToUse, int start, int end)
    : startSample (start), endSample (end), thumbnail (thumbnailToUse)
{
}

SentenceComponent::~SentenceComponent() = default;

void SentenceComponent::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void SentenceComponent::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void SentenceComponent::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void SentenceComponent::setStartSample (int newStart)
{
    if (startSample != newStart)
    {
        startSample = newStart;
        repaint();
    }
}

void SentenceComponent::setEndSample (int newEnd)
{
    if (endSample != newEnd)
    {
        endSample = newEnd;
        repaint();
    }
}
