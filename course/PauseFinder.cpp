#include "course/PauseFinder.h"

std::vector<PauseFinder::Pause> PauseFinder::findPauses (const std::vector<float>& values, float enter, float leave,
                                                         int minFrames, int spikeFrames)
{
    std::vector<Pause> pauses;
    const int n = (int) values.size();
    int start = -1, loud = 0;

    auto close = [&] (int end)
    {
        if (end - start >= minFrames)
            pauses.push_back ({ start, end });

        start = -1;
        loud = 0;
    };

    for (int i = 0; i < n; ++i)
    {
        const float v = values[(size_t) i];

        if (start < 0)
        {
            if (v < enter)
                start = i;
        }
        else if (v > leave)
        {
            if (++loud >= spikeFrames)
                close (i - loud + 1);
        }
        else
        {
            loud = 0;
        }
    }

    if (start >= 0)
        close (n - loud);

    return pauses;
}

float PauseFinder::percentile (std::vector<float> values, double proportion)
{
    if (values.empty())
        return 0.0f;

    const auto k = (size_t) jlimit (0, (int) values.size() - 1, (int) (proportion * (double) values.size()));
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) k, values.end());
    return values[k];
}

int PauseFinder::chooseCut (const std::vector<float>& values, Pause pause, int leadIn)
{
    const int from = pause.first + pause.length() / 4;
    const int to = pause.end - leadIn; // exclusive

    if (to <= from)
        return pause.first + pause.length() / 2;

    int best = from;

    for (int i = from; i < to; ++i)
        if (values[(size_t) i] <= values[(size_t) best])
            best = i;

    return best;
}

std::vector<float> PauseFinder::smooth (const std::vector<float>& values, int width)
{
    const int n = (int) values.size();
    const int half = jmax (0, width / 2);
    std::vector<float> result ((size_t) n);
    double sum = 0.0;
    int lo = 0, hi = 0; // the window [lo, hi)

    for (int i = 0; i < n; ++i)
    {
        for (; hi < n && hi <= i + half; ++hi)
            sum += values[(size_t) hi];

        for (; lo < i - half; ++lo)
            sum -= values[(size_t) lo];

        result[(size_t) i] = (float) (sum / (hi - lo));
    }

    return result;
}
