#include "course/ReviewSchedule.h"
#include "course/CourseDates.h"
#include "base/SystemData.h"

namespace
{
    // The growth factor of each sequence in thousandths.
    int64 getFactorThousandths (int sequence)
    {
        static const int64 factors[] = { 1259, 1414, 1618, 1800, 2000, 2500, 3000 };
        return isPositiveAndBelow (sequence - 1, 7) ? factors[sequence - 1] : 0;
    }

    // numerator / denominator (both positive) to the nearest integer, a half
    // to the even neighbour, limited to the int range.
    int divideRoundingHalfToEven (int64 numerator, int64 denominator)
    {
        auto quotient = numerator / denominator;
        const auto twiceRemainder = 2 * (numerator % denominator);

        if (twiceRemainder > denominator || (twiceRemainder == denominator && (quotient & 1) != 0))
            ++quotient;

        return (int) jmin ((int64) std::numeric_limits<int>::max(), quotient);
    }
}

ReviewSchedule::Settings ReviewSchedule::Settings::fromSystemData (const SystemData* data)
{
    Settings settings;

    if (data != nullptr)
    {
        settings.intervalSequence = data->intervalSequence;
        settings.maxIntervalDays = data->maxIntervalDays;
        settings.reviewOnNextDay = data->reviewOnNextDay;
    }

    return settings;
}

String ReviewSchedule::getGraduatedDate()
{
    return CourseDates::formatDate (Time (3013, 1, 1, 0, 0, 0, 0, true));
}

String ReviewSchedule::getFinishedDate()
{
    return CourseDates::formatDate (CourseDates::getNeverDate());
}

int ReviewSchedule::getFirstIntervalDays (const Settings& settings)
{
    return settings.reviewOnNextDay ? 1 : 2;
}

int ReviewSchedule::getNextIntervalDays (int currentDays, bool correct, const Settings& settings)
{
    if (currentDays <= 0)
        return getFirstIntervalDays (settings);

    if (currentDays == 1)
        return correct ? 2 : 1;

    const auto factor = getFactorThousandths (settings.intervalSequence);

    if (factor == 0)
        return 1;

    if (correct)
        return divideRoundingHalfToEven ((int64) currentDays * factor, 1000);

    return divideRoundingHalfToEven ((int64) currentDays * 1000, factor);
}

ReviewSchedule::Answer ReviewSchedule::answer (int currentDays, const String& dueDate, bool correct, Time now,
                                               const Settings& settings)
{
    int64 next = getNextIntervalDays (currentDays, correct, settings);

    const auto overdueDays = (now - CourseDates::parseDate (dueDate)).inSeconds() / 86400.0;

    if (overdueDays > 1.0)
        next += (int64) (overdueDays * 0.5);

    if (next < settings.maxIntervalDays)
        return { (int) next, getDateAfterDays (now, (int) next) };

    return { graduatedDays, getGraduatedDate() };
}

String ReviewSchedule::getDateAfterDays (Time now, int days)
{
    return CourseDates::formatDate (now + RelativeTime::days ((double) days));
}
