#pragma once

#include "base/JuceHeader.h"

#include <deque>
#include <functional>
#include <vector>

// Reads the folders the file browser shows on its own thread
// ("FileBrowsePanelThread") and hands each finished listing to the message
// thread. A folder is read once, filtered, and sorted once by name in
// natural order ignoring case ("Lesson 2" before "lesson 10"), folders among
// the files. Hidden files are left out.
class BrowseFolderScanner : private Thread,
                            private AsyncUpdater
{
public:
    struct Entry
    {
        File file;
        bool isFolder = false;
        int64 size = 0;
        Time modified;
    };

    struct Listing
    {
        File folder;
        // False when the folder isn't there (or went away while it was read):
        // then there are no entries.
        bool found = false;
        std::vector<Entry> entries;
    };

    // Reads `folder` at once on the calling thread. Files pass when `filter`
    // (if any) finds them suitable, folders when it finds them suitable as
    // folders. `shouldStop` is asked between entries; a stopped listing is
    // not found.
    static Listing list (const File& folder, const FileFilter* filter,
                         const std::function<bool()>& shouldStop = {});

    // The order of the entries of a listing.
    static bool comesBefore (const Entry& a, const Entry& b);

    // A file name as the file system stores it (bytes), as shown: UTF-8
    // where it is valid, each byte that is not as U+FFFD.
    static String decodeFileName (const char* bytes);
    // Whether a name's bytes are valid UTF-8 (decodeFileName changes nothing).
    static bool isText (const String& name);

    // Where a file or folder whose name is not valid UTF-8 is opened: a link
    // named as shown (decodeFileName), in a folder of its own under
    // `aliasRoot`, to its own bytes. The framework's files are named in text and
    // could not reach it otherwise. Empty when the link can't be made.
    static File makeAlias (const std::string& folderBytes, const std::string& nameBytes, const File& aliasRoot);
    static File getAliasRoot();

    // `onListed` is called on the message thread with each listing asked
    // for, in the order asked (unless cancelled). The filter must outlive
    // the scanner and be safe to ask from its thread.
    BrowseFolderScanner (const FileFilter* filter, std::function<void (Listing&&)> onListed);
    ~BrowseFolderScanner() override;

    // Asks for `folder` to be read; a folder already waiting is read once.
    void request (const File& folder);
    // Forgets every listing asked for and not yet delivered; one being read
    // is abandoned.
    void cancelAll();
    // True from a request until its listing was delivered.
    bool isBusy() const;

private:
   #if JUCE_LINUX || JUCE_BSD
    static void addEntriesWithUndecodableNames (const File& folder, const FileFilter*, Listing&);
   #endif

    void run() override;
    void handleAsyncUpdate() override;

    const FileFilter* const filter;
    const std::function<void (Listing&&)> onListed;

    mutable CriticalSection lock;
    std::deque<File> waiting;
    std::deque<Listing> finished;
    bool reading = false;
    std::atomic<int> generation { 0 };
    WaitableEvent wakeUp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseFolderScanner)
};
