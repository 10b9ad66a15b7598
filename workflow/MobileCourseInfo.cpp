/*
 * Reads a package's review date and status straight from its zip entry, finds the open course by
 * its waveform file, and converts dates to and from text, with no state kept between calls.
 */
#include "workflow/MobileCourseInfo.h"
#include "app/SystemData.h"

bool MobileCourseInfo::readPackage (const File& package, Time& nextReviewDate, int& nowStatus)
{
    ZipFile zip (package);
    // The entry is looked up by the package's present file name, so a package renamed on disk is
    // not found. A file that is no zip has no entries and ends here too.
    const int index = zip.getIndexOfFileName (package.getFileNameWithoutExtension() + ".xml");

    if (index < 0)
        return false;

    std::unique_ptr<InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return false;

    auto xml = parseXML (in->readEntireStreamAsString());

    if (xml == nullptr)
        return false;

    // The outputs are written only after every check, so a false return leaves the caller's values
    // alone. A missing date reads as empty text and so becomes the far future.
    nextReviewDate = parseDate (xml->getStringAttribute ("NextReviewDate"));
    nowStatus = xml->getIntAttribute ("NowStatus", 0);
    return true;
}

String MobileCourseInfo::getOpenCourseName()
{
    auto temp = SystemData::getTempFolder();

    if (! temp.isDirectory())
        return {};

    auto waveforms = temp.findChildFiles (File::findFiles, false, "*.smg");
    return waveforms.isEmpty() ? String() : waveforms.getFirst().getFileNameWithoutExtension();
}

String MobileCourseInfo::makeDateStamp (Time t)
{
    // getMonth counts from 0, so December is 11 and needs the 1 added; padding keeps the stamps
    // sortable as text.
    return String (t.getYear()) + "-" + String (t.getMonth() + 1).paddedLeft ('0', 2)
           + String (t.getDayOfMonth()).paddedLeft ('0', 2);
}

Time MobileCourseInfo::parseDate (const String& text)
{
    if (text.isEmpty())
        return Time (3013, 0, 1, 0, 0, 0, 0, true);

    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // Taken from both ends: "5 Jan 2018" gives year 2018 and day 5, and without its last five
    // characters "5 Jan" ends in the month.
    const int year = text.getLastCharacters (4).getIntValue();
    const int day = text.upToFirstOccurrenceOf (" ", false, false).getIntValue();
    const auto monthText = text.dropLastCharacters (5).getLastCharacters (3);
    int month = 0;

    // January needs no search, since month starts at 0, the value Time uses for it.
    for (int m = 1; m < 12; ++m)
        if (monthText == months[m])
            month = m;

    return Time (year, month, day, 0, 0, 0, 0, true);
}
