#include "tools/BrowseFolderScanner.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
 #include <dirent.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

BrowseFolderScanner::Listing BrowseFolderScanner::list (const File& folder, const FileFilter* filter,
                                                        const std::function<bool()>& shouldStop)
{
    Listing listing;
    listing.folder = folder;

    if (! folder.isDirectory())
        return listing;

    for (const auto& item : RangedDirectoryIterator (folder, false, "*",
                                                     File::findFilesAndDirectories | File::ignoreHiddenFiles))
    {
        if (shouldStop && shouldStop())
        {
            listing.entries.clear();
            return listing;
        }

        const auto& file = item.getFile();
        const bool isFolder = item.isDirectory();

        // A name that is not valid UTF-8 can't be shown (or comes out of the
        // framework changed, naming nothing): such files and folders are
        // listed from their bytes below.
        if (! file.exists() || ! isText (file.getFileName()))
            continue;

        // Hidden by name on every system, whatever the file system says.
        if (item.isHidden() || file.getFileName().startsWithChar ('.'))
            continue;

        if (filter != nullptr && ! (isFolder ? filter->isDirectorySuitable (file) : filter->isFileSuitable (file)))
            continue;

        listing.entries.push_back ({ file, isFolder, item.getFileSize(), item.getModificationTime() });
    }

   #if JUCE_LINUX || JUCE_BSD
    addEntriesWithUndecodableNames (folder, filter, listing);
   #endif

    // A folder deleted or moved while it was read lists nothing rather than
    // names that are no longer there.
    if (! folder.isDirectory())
    {
        listing.entries.clear();
        return listing;
    }

    std::sort (listing.entries.begin(), listing.entries.end(), comesBefore);
    listing.found = true;
    return listing;
}

bool BrowseFolderScanner::isText (const String& name)
{
    const std::string bytes (name.toRawUTF8());
    return decodeFileName (bytes.c_str()).toStdString() == bytes;
}

String BrowseFolderScanner::decodeFileName (const char* bytes)
{
    String result;
    auto* p = reinterpret_cast<const uint8*> (bytes);

    while (*p != 0)
    {
        const uint8 lead = *p;
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        uint32 c = length == 1 ? lead : length == 2 ? (lead & 0x1fu) : length == 3 ? (lead & 0x0fu) : (lead & 0x07u);

        for (int i = 1; i < length; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
            {
                length = 0;
                break;
            }

            c = (c << 6) | (p[i] & 0x3fu);
        }

        // Overlong forms, surrogates and values past Unicode are not text either.
        const bool valid = length == 1
                        || (length == 2 && c >= 0x80)
                        || (length == 3 && c >= 0x800 && (c < 0xd800 || c > 0xdfff))
                        || (length == 4 && c >= 0x10000 && c <= 0x10ffff);

        if (! valid)
        {
            result << juce_wchar (0xfffd);
            ++p;
            continue;
        }

        result << (juce_wchar) c;
        p += length;
    }

    return result;
}

File BrowseFolderScanner::getAliasRoot()
{
    // In the user's cache (XDG_CACHE_HOME, or ~/.cache), not the shared
    // temporary folder: nobody else can put a link in its place, and a
    // course made from such a file still finds it after the system restarts.
    const auto cache = SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
    const auto base = File::isAbsolutePath (cache) ? File (cache)
                                                   : File::getSpecialLocation (File::userHomeDirectory).getChildFile (".cache");
    return base.getChildFile ("vx/file-names");
}

File BrowseFolderScanner::makeAlias (const std::string& folderBytes, const std::string& nameBytes, const File& aliasRoot)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto target = folderBytes + "/" + nameBytes;
    const auto shown = decodeFileName (nameBytes.c_str()).replaceCharacter ('/', '_');
    const auto folder = aliasRoot.getChildFile (String::toHexString ((int64) std::hash<std::string>() (target)));

    if (shown.isEmpty() || ! folder.createDirectory())
        return {};

    const auto alias = folder.getChildFile (shown);
    char existing[4096];
    const auto length = ::readlink (alias.getFullPathName().toRawUTF8(), existing, sizeof (existing));

    if (length == (ssize_t) target.size() && std::string (existing, (size_t) length) == target)
        return alias;

    ::unlink (alias.getFullPathName().toRawUTF8());
    return ::symlink (target.c_str(), alias.getFullPathName().toRawUTF8()) == 0 ? alias : File();
   #else
    ignoreUnused (folderBytes, nameBytes, aliasRoot);
    return {};
   #endif
}

#if JUCE_LINUX || JUCE_BSD
void BrowseFolderScanner::addEntriesWithUndecodableNames (const File& folder, const FileFilter* filter, Listing& listing)
{
    const std::string folderBytes (folder.getFullPathName().toRawUTF8());
    auto* dir = ::opendir (folderBytes.c_str());

    if (dir == nullptr)
        return;

    while (auto* entry = ::readdir (dir))
    {
        const std::string name (entry->d_name);

        if (name.empty() || name[0] == '.' || decodeFileName (name.c_str()).toStdString() == name)
            continue;

        struct stat info;

        // Files and folders only (a link is followed to one).
        if (::stat ((folderBytes + "/" + name).c_str(), &info) != 0
            || ! (S_ISREG (info.st_mode) || S_ISDIR (info.st_mode)))
            continue;

        const bool isFolder = S_ISDIR (info.st_mode);
        const auto shown = File (folder.getChildFile (decodeFileName (name.c_str())));

        if (filter != nullptr && ! (isFolder ? filter->isDirectorySuitable (shown) : filter->isFileSuitable (shown)))
            continue;

        // A folder is entered through its link as well: what it holds is
        // named below the link, and opens.
        const auto alias = makeAlias (folderBytes, name, getAliasRoot());

        if (alias != File())
            listing.entries.push_back ({ alias, isFolder, isFolder ? 0 : (int64) info.st_size,
                                         Time ((int64) info.st_mtime * 1000) });
    }

    ::closedir (dir);
}
#endif

bool BrowseFolderScanner::comesBefore (const Entry& a, const Entry& b)
{
    const auto byName = a.file.getFileName().compareNatural (b.file.getFileName());

    // Names equal but for case keep one order.
    return byName != 0 ? byName < 0 : a.file.getFileName() < b.file.getFileName();
}

//==============================================================================
BrowseFolderScanner::BrowseFolderScanner (const FileFilter* f, std::function<void (Listing&&)> callback)
    : Thread ("FileBrowsePanelThread"), filter (f), onListed (std::move (callback))
{
    startThread (Thread::Priority::low);
}

BrowseFolderScanner::~BrowseFolderScanner()
{
    cancelAll();
    signalThreadShouldExit();
    wakeUp.signal();
    stopThread (5000);
    cancelPendingUpdate();
}

void BrowseFolderScanner::request (const File& folder)
{
    {
        const ScopedLock sl (lock);

        if (std::find (waiting.begin(), waiting.end(), folder) == waiting.end())
            waiting.push_back (folder);
    }

    wakeUp.signal();
}

void BrowseFolderScanner::cancelAll()
{
    const ScopedLock sl (lock);
    ++generation;
    waiting.clear();
    finished.clear();
}

bool BrowseFolderScanner::isBusy() const
{
    const ScopedLock sl (lock);
    return reading || ! waiting.empty() || ! finished.empty();
}

void BrowseFolderScanner::run()
{
    while (! threadShouldExit())
    {
        File folder;
        int asked = 0;

        {
            const ScopedLock sl (lock);

            if (! waiting.empty())
            {
                folder = waiting.front();
                waiting.pop_front();
                asked = generation;
                reading = true;
            }
        }

        if (folder == File())
        {
            wakeUp.wait (-1);
            continue;
        }

        auto listing = list (folder, filter, [this, asked] {
            return threadShouldExit() || generation != asked;
        });

        {
            const ScopedLock sl (lock);
            reading = false;

            if (generation == asked)
                finished.push_back (std::move (listing));
        }

        triggerAsyncUpdate();
    }
}

void BrowseFolderScanner::handleAsyncUpdate()
{
    for (;;)
    {
        Listing listing;

        {
            const ScopedLock sl (lock);

            if (finished.empty())
                return;

            listing = std::move (finished.front());
            finished.pop_front();
        }

        onListed (std::move (listing));
    }
}
