// Listing a folder in the file browser panel:
//   bench_file_browser list DIR [R]   shows DIR in the panel R times (default 3)
//                                      and prints rows=, best_ms=, median_ms=
//                                      and the message thread's frame times
//                                      while the folder is scanned:
//                                      frame_max_ms= and frame_p99_ms=
// A frame is the time between two ticks of a 10 ms timer on the message
// thread: what the window's painting and input wait for. With a display the
// panel is on the screen, so its painting counts too.
#include "tools/FilesBrowsePanel.h"
#include "base/Globals.h"
#include "audio/VxAudioFormats.h"
#include "BenchSupport.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace
{
    struct FrameClock : public Timer
    {
        FrameClock() { last = Time::getMillisecondCounterHiRes(); startTimer (10); }
        ~FrameClock() override { stopTimer(); }

        void timerCallback() override
        {
            const auto now = Time::getMillisecondCounterHiRes();
            gaps.push_back (now - last);
            last = now;
        }

        double last;
        std::vector<double> gaps;
    };

    struct Run
    {
        double ms = 0.0, frameMax = 0.0, frameP99 = 0.0;
        int rows = 0;
    };

    Run listOnce (const File& folder, int expectedRows)
    {
        Run run;
        const auto start = Time::getMillisecondCounterHiRes();
        Array<FilesBrowsePanel::Root> roots;
        roots.add ({ folder, "bench" });
        FilesBrowsePanel panel (roots);
        panel.setSize (300, 800);

        const bool onScreen = SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();

        if (onScreen)
        {
            panel.addToDesktop (0);
            panel.setVisible (true);
        }

        FrameClock clock;
        auto& tree = panel.getFileTree();

        while (tree.isScanning() || tree.getNumRowsInTree() < expectedRows)
        {
            MessageManager::getInstance()->runDispatchLoopUntil (1);

            if (Time::getMillisecondCounterHiRes() - start > 120000.0)
                break;
        }

        run.ms = Time::getMillisecondCounterHiRes() - start;
        run.rows = tree.getNumRowsInTree();

        auto gaps = clock.gaps;
        std::sort (gaps.begin(), gaps.end());

        if (! gaps.empty())
        {
            run.frameMax = gaps.back();
            run.frameP99 = gaps[(size_t) ((double) (gaps.size() - 1) * 0.99)];
        }

        if (onScreen)
            panel.removeFromDesktop();

        return run;
    }
}

int main (int argc, char** argv)
{
    ScopedJuceInitialiser_GUI gui;
    formatManager = new AudioFormatManager();
    registerVxAudioFormats (*formatManager);
    int result = 2;

    if (argc >= 4 && String (argv[1]) == "list")
    {
        const File folder (File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        const int expected = String (argv[3]).getIntValue();
        const int repeats = argc > 4 ? jmax (1, String (argv[4]).getIntValue()) : 3;
        std::vector<Run> runs;

        for (int i = 0; i < repeats; ++i)
            runs.push_back (listOnce (folder, expected));

        std::sort (runs.begin(), runs.end(), [] (const Run& a, const Run& b) { return a.ms < b.ms; });
        const auto& best = runs.front();
        const auto& median = runs[runs.size() / 2];
        std::cout << "rows=" << best.rows << " best_ms=" << best.ms << " median_ms=" << median.ms
                  << " frame_max_ms=" << median.frameMax << " frame_p99_ms=" << median.frameP99 << std::endl;
        result = best.rows == expected ? 0 : 1;
    }
    else
    {
        std::cerr << "usage: bench_file_browser list DIR EXPECTED_ROWS [R]" << std::endl;
    }

    delete formatManager;
    formatManager = nullptr;
    return result;
}
