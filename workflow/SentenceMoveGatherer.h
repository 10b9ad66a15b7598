#pragma once

// Moves to the next and previous sentence from the keyboard, gathered: a held
// key (or a burst of presses) can send moves faster than the window loads and
// shows a sentence. The first move of a round of the message loop is carried
// out at once; the moves that come before the loop comes round again only
// move the target, and one move to where they lead follows then. So the
// window follows the keys within a round or two instead of working through
// every one of them.
class SentenceMoveGatherer
{
public:
    struct Decision
    {
        bool moveNow = false; // carry out a move to target now
        int target = -1;
    };

    // A move by `step` sentences (1 next, -1 previous; past either end it
    // goes round to the other) while sentence `current` of `count` is the
    // current one. Gathered moves count from where the earlier ones lead.
    Decision add (int step, int current, int count);

    // The message loop came round: the sentence the gathered moves lead to,
    // to be moved to now (the round then counts as one with a move), or -1
    // when there were none (the next move is carried out at once again).
    int endOfRound();

    // Another command comes: the sentence the gathered moves lead to, to be
    // moved to first (the command acts on it), or -1 when there were none.
    // The round stays open.
    int takeGathered();

    // Forgets gathered moves (another move, or the course closed).
    void clear();

    bool hasGathered() const noexcept { return gathered; }
    // A round with a move is under way (endOfRound is still to come).
    bool isRoundOpen() const noexcept { return roundOpen; }

private:
    bool roundOpen = false, gathered = false;
    int target = -1, count = 0;
};
