#include "vxtool/HeadlessCourse.h"

HeadlessCourse::~HeadlessCourse()
{
    // Closed first, so that the model doesn't save the course on its way out.
    model.clearCourse();
}

bool HeadlessCourse::load (const File& courseXml)
{
    return model.loadCourse (courseXml);
}
