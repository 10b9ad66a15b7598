/*
 * Turns a burst of next and previous steps into one immediate move and one later move: add shifts
 * a wrapped target while a round is open, and endOfRound hands that target out, closing the round
 * only when nothing was gathered.
 */
#include "workflow/SentenceMoveGatherer.h"

namespace
{
    int wrap (int index, int count)
    {
        const int r = index % count;
        return r < 0 ? r + count : r;
    }
}

SentenceMoveGatherer::Decision SentenceMoveGatherer::add (int step, int current, int newCount)
{
    if (newCount <= 0)
    {
        clear();
        return {};
    }

    if (! roundOpen)
    {
        roundOpen = true;
        // With no current sentence (below 0), one step forward gives 0 and one step back gives -1,
        // which wraps to the last.
        return { true, wrap (current < 0 ? (step > 0 ? -1 : 0) + step : current + step, newCount) };
    }

    // (A course that changed its length meanwhile starts from the current one.)
    const int from = gathered && count == newCount ? target : current;
    target = wrap (from + step, newCount);
    count = newCount;
    gathered = true;
    return { false, target };
}

int SentenceMoveGatherer::endOfRound()
{
    if (! gathered)
    {
        roundOpen = false;
        return -1;
    }

    gathered = false;
    return target;
}

int SentenceMoveGatherer::takeGathered()
{
    if (! gathered)
        return -1;

    gathered = false;
    return target;
}

void SentenceMoveGatherer::clear()
{
    roundOpen = false;
    gathered = false;
    target = -1;
}
