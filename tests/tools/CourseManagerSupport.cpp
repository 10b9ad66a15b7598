#include "tools/CourseManagerSupport.h"
#include "course/CourseTestSupport.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "base/SystemData.h"
#include "support/TestSupport.h"

String dateTextIn (int days)
{
    const auto now = Time::getCurrentTime();
    const Time noon (now.getYear(), now.getMonth(), now.getDayOfMonth(), 12, 0, 0, 0, true);
    return CourseDates::formatDate (noon + RelativeTime::days (days));
}

bool addLibraryCourse (const LibraryCourse& c, bool withAudio)
{
    using namespace CourseIds;
    const auto folder = testDocuments().getChildFile ("made-" + c.name);
    folder.deleteRecursively();
    folder.createDirectory();

    File xmlFile = folder.getChildFile (c.name + ".xml");
    std::unique_ptr<XmlElement> xml;

    if (withAudio)
    {
        xmlFile = makeTestCourse (folder, c.name, { { "0", "44099", "One" } }, c.nowStatus == 0 ? 1 : c.nowStatus, 44100);
        xml = CourseFiles::readCourseXml (xmlFile);
    }
    else
    {
        xml = std::make_unique<XmlElement> (COURSE);
    }

    if (xml == nullptr)
        return false;

    xml->setAttribute (CourseName, c.title);
    xml->setAttribute (LearnDate, c.learnDate);
    xml->setAttribute (TotalSentences, c.sentences);
    xml->setAttribute (TotalNeedReview, c.unfamiliar);
    xml->setAttribute (CourseSeconds, c.seconds);
    xml->setAttribute (NowStatus, c.nowStatus);

    if (c.nextReviewDate.isNotEmpty())
        xml->setAttribute (NextReviewDate, c.nextReviewDate);

    if (c.notes.isNotEmpty())
        xml->setAttribute (Notes, c.notes);

    if (! CourseFiles::writeCourseXml (*xml, xmlFile))
        return false;

    const auto library = SystemData::getCourseFolder();
    library.createDirectory();
    const bool packed = withAudio ? CourseFiles::packCourse (folder, library)
                                  : CourseFiles::writePackage ({ xmlFile }, CourseFiles::getPackageFile (library, c.name));
    folder.deleteRecursively();

    if (! packed)
        return false;

    if (c.mobileSeconds >= 0.0)
    {
        SystemData::getMobileFolder().createDirectory();
        return writeTestAudio (SystemData::getMobileFolder().getChildFile ("M-" + c.name + ".ogg"),
                               (int64) (c.mobileSeconds * 44100.0));
    }

    return true;
}
