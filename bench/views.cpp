// Painting benchmark of the course views: the main area with a long course
// open, painted frame by frame into an image as the window would be.
//   bench_views XML [FRAMES]
// Prints, for the waveform strip and the pages at several zooms, the median
// and the slowest frame in milliseconds of wall time and of the painting
// thread's CPU time, the same for opening the course, and the resident
// memory before and after (and at its peak).
#include "base/Globals.h"
#include "base/JuceHeader.h"
#include "base/SystemData.h"
#include "app/window/MainComponent.h"
#include "audio/VxAudioFormats.h"
#include "prefs/VxLookAndFeel.h"
#include "views/PagesContainer.h"
#include "views/ThumbsContainer.h"
#include "workflow/CourseController.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace
{
    double nowMs() { return Time::getMillisecondCounterHiRes(); }

    // This thread's CPU time: what the painting costs, whatever else the
    // machine runs meanwhile.
    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    long statusKb (const char* field)
    {
        StringArray lines;
        File ("/proc/self/status").readLines (lines);

        for (auto& line : lines)
            if (line.startsWith (field))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        return 0;
    }

    long residentKb() { return statusKb ("VmRSS:"); }
    long peakResidentKb() { return statusKb ("VmHWM:"); }

    struct Frames
    {
        std::vector<double> wall, cpu;
    };

    // Paints the viewport after moving it to each position in turn (the
    // move is part of the frame: it lays out what comes into view); the
    // frame times in milliseconds.
    Frames paintFrames (Viewport& viewport, int frames, std::function<Point<int> (int)> position)
    {
        Image image (Image::ARGB, viewport.getWidth(), viewport.getHeight(), true);
        Frames times;

        for (int i = 0; i < frames; ++i)
        {
            const auto started = nowMs();
            const auto startedCpu = threadCpuMs();
            viewport.setViewPosition (position (i));
            {
                Graphics g (image);
                viewport.paintEntireComponent (g, true);
            }
            times.cpu.push_back (threadCpuMs() - startedCpu);
            times.wall.push_back (nowMs() - started);
        }

        return times;
    }

    // The first frame of a scene (which also fills the glyph and typeface
    // caches) apart from the others.
    void report (const String& name, const String& suffix, std::vector<double> times)
    {
        const double first = times.front();
        times.erase (times.begin());
        std::sort (times.begin(), times.end());
        std::cout << name << "_first" << suffix << "=" << String (first, 3) << " " << name << "_median" << suffix << "="
                  << String (times[times.size() / 2], 3) << " " << name << "_max" << suffix << "="
                  << String (times.back(), 3) << std::endl;
    }

    // With VX_BENCH_PICTURES set to a folder, the last frame of each scene
    // is kept there as NAME.png (to see what was painted).
    void keepPicture (const String& name, Viewport& viewport)
    {
        auto* folder = std::getenv ("VX_BENCH_PICTURES");

        if (folder != nullptr && *folder != 0)
        {
            const auto file = File (folder).getChildFile (name + ".png");
            file.deleteFile();
            FileOutputStream out (file);
            PNGImageFormat().writeImageToStream (viewport.createComponentSnapshot (viewport.getLocalBounds()), out);
        }
    }

    void report (const String& name, const Frames& frames)
    {
        report (name, "_ms", frames.wall);
        report (name, "_cpu_ms", frames.cpu);
    }

    // Spread over the whole content, in a fixed pseudo-random order.
    Point<int> spread (Viewport& viewport, int i, int frames, bool across)
    {
        const auto* content = viewport.getViewedComponent();
        const int rangeX = jmax (0, content->getWidth() - viewport.getViewWidth());
        const int rangeY = jmax (0, content->getHeight() - viewport.getViewHeight());
        const int k = (i * 7919) % jmax (1, frames);
        return across ? Point<int> ((int) ((int64) rangeX * k / jmax (1, frames - 1)), 0)
                      : Point<int> (0, (int) ((int64) rangeY * k / jmax (1, frames - 1)));
    }
}

int main (int argc, char* argv[])
{
    ScopedJuceInitialiser_GUI juce;

    if (argc < 2)
    {
        std::cerr << "usage: bench_views XML [FRAMES]" << std::endl;
        return 2;
    }

    const auto xml = File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const int frames = argc > 2 ? jmax (3, atoi (argv[2])) : 60;

    VxLookAndFeel lookAndFeel;
    LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    undoManager = new UndoManager();
    commandManager = new ApplicationCommandManager();
    formatManager = new AudioFormatManager();
    registerVxAudioFormats (*formatManager);
    systemData = new SystemData();
    lookAndFeel.applyDefaultTypeface();

    int result = 1;
    {
        // The main area of a 1280 x 800 window.
        MainComponent main;
        main.setSize (1020, 770);
        auto& controller = main.getController();

        const long before = residentKb();
        const auto started = nowMs();
        const auto startedCpu = threadCpuMs();
        const bool opened = controller.openCourse (xml);
        const auto openCpuMs = threadCpuMs() - startedCpu;
        const auto openMs = nowMs() - started;
        const long afterOpen = residentKb();

        if (opened)
        {
            auto& model = controller.getModel();
            auto& strip = main.getStripContainer();
            auto& pages = main.getPagesContainer();
            auto& stripView = main.getThumbsViewport();
            auto& pagesView = main.getSentencesViewport();

            std::cout << "sentences=" << model.getNumSentences() << " minutes="
                      << String (model.getCourseLengthSeconds() / 60.0, 1) << " open_ms=" << String (openMs, 1)
                      << " open_cpu_ms=" << String (openCpuMs, 1) << std::endl;

            auto stripFrames = [&] (const String& name)
            {
                report (name, paintFrames (stripView, frames, [&] (int i) { return spread (stripView, i, frames, true); }));
                keepPicture (name, stripView);
            };

            auto pageFrames = [&] (const String& name)
            {
                report (name, paintFrames (pagesView, frames, [&] (int i) { return spread (pagesView, i, frames, false); }));
                keepPicture (name, pagesView);
            };

            stripFrames ("strip_zoom1");

            for (int i = 0; i < 45; ++i)
                strip.zoomStrip (true, 0);

            std::cout << "zoomed_in_zoom=" << String (stripZoom, 2) << std::endl;
            stripFrames ("strip_zoomed_in");

            for (int i = 0; i < 200; ++i)
                strip.zoomStrip (false, 0);

            std::cout << "fit_zoom=" << String (stripZoom, 5) << std::endl;
            stripFrames ("strip_whole_course");

            pageFrames ("pages_zoom1");

            for (int i = 0; i < 14; ++i)
                pages.zoomPages (true);

            pageFrames ("pages_zoomed_in");

            for (int i = 0; i < 100; ++i)
                pages.zoomPages (false);

            pageFrames ("pages_zoom_0.1");

            std::cout << "rss_before_kb=" << before << " rss_open_kb=" << afterOpen
                      << " rss_painted_kb=" << residentKb() << " rss_peak_kb=" << peakResidentKb() << std::endl;
            result = 0;
        }

        controller.closeCourse();
    }

    delete systemData;     systemData = nullptr;
    delete formatManager;  formatManager = nullptr;
    delete commandManager; commandManager = nullptr;
    delete undoManager;    undoManager = nullptr;
    LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
