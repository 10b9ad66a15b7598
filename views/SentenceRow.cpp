#include "views/SentenceRow.h"

SentenceRow::SentenceRow() = default;
SentenceRow::~SentenceRow() = default;

SentenceComponent* SentenceRow::operator[] (int index)
{
    if (! isPositiveAndBelow (index, size()))
        return nullptr;

    auto& place = places[(size_t) index];

    if (place == nullptr && maker != nullptr)
    {
        place.reset (maker (index));

        if (place != nullptr && onMade != nullptr)
            onMade (index, place.get());
    }

    return place.get();
}

SentenceComponent* SentenceRow::getIfMade (int index) const noexcept
{
    return isPositiveAndBelow (index, size()) ? places[(size_t) index].get() : nullptr;
}

SentenceRow::Sentence SentenceRow::describe (int index) const
{
    if (auto* c = getIfMade (index))
        return { c->getStartSample(), c->getEndSample(), c->isNeedReview(), c->isSelected() };

    if (describer != nullptr && isPositiveAndBelow (index, size()))
        return describer (index);

    return {};
}

SentenceComponent* SentenceRow::insert (int index, SentenceComponent* component)
{
    index = isPositiveAndBelow (index, size() + 1) ? index : size();
    places.emplace (places.begin() + index, component);
    return component;
}

void SentenceRow::remove (int index)
{
    if (isPositiveAndBelow (index, size()))
        places.erase (places.begin() + index);
}

void SentenceRow::clear()
{
    // (Components go last to first, as an OwnedArray would delete them.)
    while (! places.empty())
        places.pop_back();
}

void SentenceRow::reset (int numSentences)
{
    clear();
    places.resize ((size_t) jmax (0, numSentences));
}

int SentenceRow::indexOf (const SentenceComponent* c) const noexcept
{
    if (c == nullptr)
        return -1;

    for (size_t i = 0; i < places.size(); ++i)
        if (places[i].get() == c)
            return (int) i;

    return -1;
}
