#include "tools/BrowseFolderScanner.h"

#include <algorithm>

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

        // Hidden by name on every system, whatever the file system says.
        if (item.isHidden() || file.getFileName().startsWithChar ('.'))
            continue;

        if (filter != nullptr && ! (isFolder ? filter->isDirectorySuitable (file) : filter->isFileSuitable (file)))
            continue;

        listing.entries.push_back ({ file, isFolder, item.getFileSize(), item.getModificationTime() });
    }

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
