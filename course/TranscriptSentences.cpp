#include "course/TranscriptSentences.h"
#include "views/SentenceWords.h"
#include "course/CourseIds.h"
#include "base/SafeXml.h"

using namespace CourseIds;

namespace
{
    // One stretch of the recording that becomes a sentence: its speech
    // (seconds) and what it says.
    struct Item
    {
        double start = 0.0, end = 0.0;
        const TranscriptText::Sentence* text = nullptr; // null for speech without text
        const TranscriptAligner::SentenceTiming* timing = nullptr;
        bool uncertain = false;
    };

    // The words' times, the unfound ones shared out evenly between the found
    // ones around them (or the sentence's edges).
    std::vector<TranscriptAligner::WordTime> completeWords (const TranscriptAligner::SentenceTiming& timing,
                                                            double start, double end)
    {
        auto words = timing.words;
        const size_t n = words.size();

        for (size_t i = 0; i < n;)
        {
            if (words[i].found())
            {
                ++i;
                continue;
            }

            size_t j = i;

            while (j < n && ! words[j].found())
                ++j;

            const double from = i > 0 ? words[i - 1].end : start;
            const double to = j < n ? words[j].start : end;
            const double step = jmax (0.0, to - from) / (double) (j - i);

            for (size_t k = i; k < j; ++k)
            {
                words[k].start = from + step * (double) (k - i);
                words[k].end = from + step * (double) (k - i + 1);
            }

            i = j;
        }

        return words;
    }
}

TranscriptSentences::Report TranscriptSentences::addToCourse (const std::vector<TranscriptText::Sentence>& transcript,
                                                              const TranscriptAligner::Result& alignment,
                                                              double sampleRate, int64 length, XmlElement& course)
{
    Report report;
    const double total = (double) length / sampleRate;
    std::vector<Item> items;

    for (size_t k = 0; k < transcript.size() && k < alignment.sentences.size(); ++k)
    {
        const auto& timing = alignment.sentences[k];
        Item item;
        item.text = &transcript[k];
        item.timing = &timing;
        item.uncertain = timing.uncertain || ! timing.found();
        item.start = timing.found() ? timing.firstStart() : -1.0;
        item.end = timing.found() ? timing.lastEnd() : -1.0;
        items.push_back (item);
    }

    if (std::none_of (items.begin(), items.end(), [] (const Item& i) { return i.start >= 0.0; }))
        return report;

    // Speech the text lacks, in the pause where it lies.
    for (auto& [start, end] : alignment.unmatched)
    {
        Item item;
        item.start = start;
        item.end = end;
        item.uncertain = true;

        auto at = std::find_if (items.begin(), items.end(), [&] (const Item& i) { return i.start >= end; });
        items.insert (at, item);
    }

    // Sentences without speech share the pause between their neighbours.
    for (size_t i = 0; i < items.size();)
    {
        if (items[i].start >= 0.0)
        {
            ++i;
            continue;
        }

        size_t j = i;

        while (j < items.size() && items[j].start < 0.0)
            ++j;

        const double from = i > 0 ? items[i - 1].end : 0.0;
        const double to = j < items.size() ? items[j].start : total;

        for (size_t k = i; k < j; ++k)
            items[k].start = items[k].end = from + (to - from) * (double) (k - i + 1) / (double) (j - i + 1);

        i = j;
    }

    // The cuts: in the middle of each pause; at the ends at most half a
    // second from the speech.
    std::vector<int64> starts, ends;

    auto isFound = [] (const Item& item) { return item.timing != nullptr && item.timing->found(); };

    for (size_t i = 0; i < items.size(); ++i)
    {
        double before = i == 0 ? jmax (items[0].start / 2.0, items[0].start - 0.5)
                               : (items[i - 1].end + items[i].start) / 2.0;

        // Between two sentences found one after the other: where the
        // alignment found the pause quietest.
        if (i > 0 && isFound (items[i - 1]) && isFound (items[i]) && items[i - 1].timing->pauseAfter >= 0.0)
            before = items[i - 1].timing->pauseAfter;

        starts.push_back (jlimit ((int64) 0, length - 1, (int64) std::llround (before * sampleRate)));

        // Every sentence keeps at least one sample of its own.
        if (i > 0)
            starts.back() = jmax (starts.back(), starts[i - 1] + 1);
    }

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto last = items.size() - 1;
        ends.push_back (i < last ? jmax (starts[i], starts[i + 1] - 1)
                                 : jlimit (starts[i], length,
                                           (int64) std::llround (jmin ((items[i].end + total) / 2.0, items[i].end + 0.5)
                                                                 * sampleRate)));
    }

    std::vector<std::unique_ptr<XmlElement>> made;

    for (size_t i = 0; i < items.size() && (int) made.size() <= SafeXml::maxSentences; ++i)
    {
        const auto& item = items[i];
        made.push_back (std::make_unique<XmlElement> (SENTENCE));
        auto* sentence = made.back().get();
        sentence->setAttribute (StartSamples, String (starts[i]));
        sentence->setAttribute (EnglishText, item.text != nullptr ? item.text->english : String());
        sentence->setAttribute (ChineseText, item.text != nullptr ? item.text->chinese : String());
        sentence->setAttribute (NeedReview, 0);
        sentence->setAttribute (NextIntervalDays, 0);
        sentence->setAttribute (TotalReviews, 0);
        sentence->setAttribute (CorrectTimes, 0);
        sentence->setAttribute (EndSamples, String (ends[i]));

        if (item.timing != nullptr && item.timing->found() && ! item.timing->words.empty())
        {
            StringArray times;

            for (auto& w : completeWords (*item.timing, item.start, item.end))
            {
                auto offset = [&] (double t)
                {
                    return jlimit ((int64) 0, ends[i] - starts[i] + 1, (int64) std::llround (t * sampleRate) - starts[i]);
                };

                times.add (String (offset (w.start)) + ":" + String (offset (w.end)));
            }

            sentence->setAttribute (WordTimes, times.joinIntoString (" "));
        }

        if (item.uncertain)
        {
            sentence->setAttribute (TimingUncertain, 1);
            ++report.uncertain;
            report.uncertainIndices.push_back ((int) made.size() - 1);
        }

        if (item.text == nullptr)
            ++report.untranscribed;
    }

    report.sentences = (int) made.size();
    SafeXml::appendChildren (course, std::move (made));
    return report;
}

std::vector<std::pair<int64, int64>> TranscriptSentences::parseWordTimes (const String& text)
{
    return SentenceWords::parse (text);
}

String TranscriptSentences::scaleWordTimes (const String& text, double ratio, int64 newLength)
{
    StringArray scaled;

    for (auto& [start, end] : parseWordTimes (text))
    {
        auto at = [&] (int64 offset) { return jlimit ((int64) 0, jmax ((int64) 0, newLength), (int64) std::llround ((double) offset * ratio)); };
        scaled.add (String (at (start)) + ":" + String (at (end)));
    }

    return scaled.joinIntoString (" ");
}
