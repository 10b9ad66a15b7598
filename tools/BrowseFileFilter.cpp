#include "tools/BrowseFileFilter.h"
#include "audio/VxAudioFormats.h"

BrowseFileFilter::BrowseFileFilter (const AudioFormatManager& formats)
    : FileFilter ("Audio file filter"), extensions (getFormatExtensions (formats))
{
}

bool BrowseFileFilter::isFileSuitable (const File& file) const
{
    return isBrowsableFile (file, extensions);
}
