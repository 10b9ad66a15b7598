/*
 * Checks the rules that choose what plays next, at what speed and after how long a pause, with no
 * player, device or clock. A small driver stands in for the controller: it reports each end of a
 * play to the sequence, follows the step it gets back and writes down what would be heard. The
 * tests compare that record for the loop, climb and dictation settings, then check the pause and
 * speed arithmetic directly.
 */
#include <gtest/gtest.h>
#include "workflow/PlaybackSequence.h"

namespace
{
    // Plays a course of `count` sentences from the first as the controller
    // does, without a player: each play ends at once, each pause ends when
    // its time is up. Returns "sentence@speed" for each play and the number
    // of pauses.
    struct Run
    {
        StringArray plays;
        int pauses = 0;
    };

    // `maxPlays` ends a run that never reaches stopAtFirst, so a wrong sequence fails the
    // comparison instead of looping on. It must stay above the 100 plays of a dictation.
    Run playThrough (PlaybackSequence& sequence, int count, int maxPlays = 400)
    {
        Run run;
        int index = 0;
        // The speed is read before playEnded moves the sequence on, so it belongs to the play
        // being recorded.
        auto play = [&] { run.plays.add (String (index) + "@" + String (sequence.speedOfNextPlay(), 2)); };
        play();

        while (run.plays.size() < maxPlays)
        {
            auto step = sequence.playEnded (index, count);

            // A pause; at its end the sentence plays again or its plays end.
            while (step == PlaybackSequence::Step::pauseThenRepeat)
            {
                ++run.pauses;

                // Leaves `step` at pauseThenRepeat, which matches neither index change below, so
                // the same sentence plays again.
                if (sequence.repeatsAfterPause())
                    break;

                // The sentence has had its plays, so the sequence is asked again for the move the
                // pause held back. With 2 sentences looped 3 times, the third pause of sentence 0
                // leads here and gives playNext.
                step = sequence.playEnded (index, count);
            }

            if (step == PlaybackSequence::Step::stopAtFirst)
                break;

            if (step == PlaybackSequence::Step::playNext)
                ++index;
            else if (step == PlaybackSequence::Step::playFirstAgain)
                index = 0;

            play();
        }

        return run;
    }
}

TEST (PlaybackSequence, LoopsDecideWhatPlaysNext)
{
    struct Case
    {
        const char* name;
        int sentences;
        // Sets only what the case is about; the rest keeps its defaults, which the first row shows
        // to mean no loops at speed 1.00.
        std::function<void (PlaybackSequence&)> set;
        const char* plays;
        int pauses;
    };

    const Case cases[] = {
        { "no loop", 3, [] (auto&) {}, "0@1.00 1@1.00 2@1.00", 0 },
        { "sentence loop of 3: a pause after every play, the last too", 2,
          [] (auto& s) { s.sentenceLoopOn = true; s.sentenceLoopTimes = 3; },
          "0@1.00 0@1.00 0@1.00 1@1.00 1@1.00 1@1.00", 6 },
        { "a loop of 1 play still pauses", 2,
          [] (auto& s) { s.sentenceLoopOn = true; s.sentenceLoopTimes = 1; }, "0@1.00 1@1.00", 2 },
        { "course loop twice", 2, [] (auto& s) { s.courseLoopOn = true; s.courseLoopTimes = 2; },
          "0@1.00 1@1.00 0@1.00 1@1.00", 0 },
        { "course loop once is one pass", 2, [] (auto& s) { s.courseLoopOn = true; s.courseLoopTimes = 1; },
          "0@1.00 1@1.00", 0 },
        { "both loops", 2,
          [] (auto& s) { s.sentenceLoopOn = true; s.sentenceLoopTimes = 2; s.courseLoopOn = true; s.courseLoopTimes = 2; },
          "0@1.00 0@1.00 1@1.00 1@1.00 0@1.00 0@1.00 1@1.00 1@1.00", 8 },
        { "the climb from 0.6 to normal", 1,
          [] (auto& s) { s.sentenceLoopOn = true; s.sentenceLoopTimes = 3; s.playbackSpeed = 0.6; s.speedClimbOn = true; },
          "0@0.60 0@0.80 0@1.00", 3 },
        { "the climb needs the sentence loop", 2,
          [] (auto& s) { s.playbackSpeed = 0.6; s.speedClimbOn = true; }, "0@0.60 1@0.60", 0 },
    };

    for (const auto& c : cases)
    {
        // A fresh sequence for each case, so no setting or count carries over from the row before.
        PlaybackSequence sequence;
        c.set (sequence);
        const auto run = playThrough (sequence, c.sentences);
        EXPECT_EQ (run.plays.joinIntoString (" "), c.plays) << c.name;
        EXPECT_EQ (run.pauses, c.pauses) << c.name;

        // The sequence starts over for the next pass.
        EXPECT_EQ (playThrough (sequence, c.sentences).plays.joinIntoString (" "), c.plays) << c.name << ", again";
    }
}

TEST (PlaybackSequence, DictationRepeatsAtTheSetSpeedAndOffBringsTheLoopBack)
{
    PlaybackSequence sequence;
    sequence.sentenceLoopOn = true;
    sequence.sentenceLoopTimes = 3;
    sequence.intervalFactor = 0.9;
    sequence.playbackSpeed = 0.7;
    sequence.speedClimbOn = true;

    sequence.dictateOn (1.5);
    sequence.dictateOn (2.0); // a second "on" keeps what the first saved
    EXPECT_TRUE (sequence.isDictating());
    EXPECT_EQ (sequence.sentenceLoopTimes, 100);
    // The newer factor applies at once, though the values to restore are still those from before
    // the first call.
    EXPECT_DOUBLE_EQ (sequence.intervalFactor, 2.0);

    const auto run = playThrough (sequence, 1);
    EXPECT_EQ (run.plays.size(), 100);
    EXPECT_EQ (run.plays.joinIntoString (" ").removeCharacters ("0@. 7").length(), 0) << "every play at 0.70";

    sequence.dictateOff();
    EXPECT_FALSE (sequence.isDictating());
    EXPECT_TRUE (sequence.sentenceLoopOn);
    EXPECT_EQ (sequence.sentenceLoopTimes, 3);
    EXPECT_DOUBLE_EQ (sequence.intervalFactor, 0.9);

    // "Off" without "on" changes nothing.
    sequence.dictateOff();
    EXPECT_EQ (sequence.sentenceLoopTimes, 3);
}

TEST (PlaybackSequence, APauseLastsTheFactorTimesWhatWasHeard)
{
    PlaybackSequence sequence;
    sequence.intervalFactor = 0.9;
    // Seconds of audio in, milliseconds out: 2.0 s / 1.0 x 0.9 is 1800 ms, and at half speed 4.0 s
    // are heard, so 3600 ms.
    EXPECT_DOUBLE_EQ (sequence.pauseTargetMs (2.0, 1.0), 1800.0);
    EXPECT_DOUBLE_EQ (sequence.pauseTargetMs (2.0, 0.5), 3600.0); // slow plays take longer

    // Speeds snap to their steps; nonsense is normal speed.
    struct Row { double in, out; };
    // Positive finite values are held within 0.5 to 1.5, but a negative one, NaN or infinity gives
    // 1.0 and not the nearest limit.
    for (auto r : { Row { 0.73, 0.75 }, Row { 0.1, 0.5 }, Row { 9.0, 1.5 }, Row { -1.0, 1.0 },
                    Row { std::nan (""), 1.0 }, Row { HUGE_VAL, 1.0 } })
        EXPECT_DOUBLE_EQ (PlaybackSequence::snapSpeed (r.in), r.out) << r.in;
}
