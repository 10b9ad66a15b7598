#include "vxtool/Commands.h"
#include "course/ReviewStatistics.h"

// The numbers of the progress pictures: the review history's days, streak
// and total, the due sentences of the next 30 days in the library and the
// estimated retention of the sentences FSRS schedules.
int runStatsCommand (const StringArray& args)
{
    const bool json = args.contains ("--json");

    if (args.size() > (json ? 1 : 0))
    {
        printErr ("usage: vxtool stats [--json]");
        return 2;
    }

    StringArray skipped;
    const auto stats = ReviewStatistics::ofLibrary (Time::getCurrentTime(), &skipped);

    // An unreadable package is left out and named.
    for (auto& s : skipped)
        printErr ("vxtool: skipped " + s);

    printOut (json ? stats.toJson() : stats.toText().trimEnd());
    return 0;
}
