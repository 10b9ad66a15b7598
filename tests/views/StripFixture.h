#pragma once

#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "views/ThumbsContainer.h"
#include "app/window/MainComponent.h"
#include "base/Globals.h"

// A course cut into `count` sentences end to end from sample 0, of
// uneven lengths (the same every run), `seconds` long in all.
inline std::vector<TestSentence> cutCourse (double seconds, int count, std::vector<int64>& starts)
{
    Random random (20261215);
    std::vector<double> weights;
    double sum = 0.0;

    for (int i = 0; i < count; ++i)
        sum += weights.emplace_back (1.5 + 5.0 * random.nextDouble());

    const auto total = (int64) (seconds * 44100.0);
    std::vector<TestSentence> sentences;
    int64 start = 0;
    double done = 0.0;
    starts.clear();

    for (int i = 0; i < count; ++i)
    {
        done += weights[(size_t) i];
        const auto end = i + 1 < count ? (int64) (done / sum * (double) total) - 1 : total - 1;
        sentences.push_back ({ String (start), String (end) });
        starts.push_back (start);
        start = end + 1;
    }

    return sentences;
}

// A course of 10 s (441000 samples at 44.1 kHz) loaded into a model, its
// strip blocks shown by a strip container in a strip viewport of the given
// size, as in the main window.
struct StripFixture
{
    explicit StripFixture (const std::vector<TestSentence>& sentences, int viewWidth = 600, int viewHeight = 95)
    {
        stripZoom = 1.0;
        waveformGain = 1.0f;
        const auto xml = makeTestCourse (testDocuments().getChildFile ("course"), "2026-0102-0304-05", sentences);
        loaded = xml.existsAsFile() && model.loadCourse (xml);

        strip.setViewport (&viewport);
        viewport.setViewedComponent (&strip, false);
        viewport.setSize (viewWidth, viewHeight);
        strip.setSentences (&model.getThumbSentences());
        strip.addAllSentences();
    }

    ~StripFixture()
    {
        viewport.setViewedComponent (nullptr, false);
        model.clearCourse();
        stripZoom = 1.0;
        courseSampleRate = 44100.0;
    }

    SentenceComponent& block (int index) { return *model.getThumbSentences()[index]; }

    int totalBlockWidth()
    {
        int w = 0;

        for (auto* s : model.getThumbSentences())
            w += s->getWidth();

        return w;
    }

    ScopedServices services;
    StandInController controller;
    CourseModel model { &controller };
    MainComponent::ThumbsViewport viewport;
    ThumbsContainer strip;
    bool loaded = false;
};
