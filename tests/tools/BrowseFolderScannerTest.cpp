// Reading the file browser's folders: what is listed and in which order,
// folders that are gone or go away while read, and the scanning thread's
// deliveries to the message thread.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "tools/BrowseFolderScanner.h"
#include "tools/BrowseFileFilter.h"
#include "audio/VxAudioFormats.h"

#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using Scanner = BrowseFolderScanner;

    String namesOf (const Scanner::Listing& listing)
    {
        StringArray names;

        for (auto& e : listing.entries)
            names.add (e.file.getFileName() + (e.isFolder ? "/" : ""));

        return names.joinIntoString ("|");
    }

    // A filter that lets everything through and calls `onAsk` first.
    struct HookFilter : public FileFilter
    {
        HookFilter() : FileFilter ("hook") {}
        bool isFileSuitable (const File& f) const override { if (onAsk) onAsk (f); return true; }
        bool isDirectorySuitable (const File& f) const override { if (onAsk) onAsk (f); return true; }
        std::function<void (const File&)> onAsk;
    };
}

// Folders and the files the program opens, by name in natural order
// ignoring case; nothing hidden; sizes read on the way.
TEST (BrowseFolderScanner, ListsOpenableFilesByNameInNaturalOrder)
{
    ScopedServices services;
    const auto folder = testDocuments().getChildFile ("listing");

    ASSERT_TRUE (folder.createDirectory());

    for (auto name : { "Zoo", "alpha", ".hidden-folder", "beta.wav" })
        ASSERT_TRUE (folder.getChildFile (name).createDirectory());

    for (auto name : { "b.mp3", "A.wav", "lesson 10.wav", "lesson 2.wav", "Song.MP3", "course.vxc",
                       "notes.txt", ".hidden.wav", "part.og", "noextension", "a.wav.txt" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("12345"));

    AudioFormatManager formats;
    registerVxAudioFormats (formats);
    const BrowseFileFilter filter (formats);

    const auto listing = Scanner::list (folder, &filter);
    EXPECT_TRUE (listing.found);
    EXPECT_EQ (listing.folder, folder);
    EXPECT_EQ (namesOf (listing), "A.wav|alpha/|b.mp3|beta.wav/|course.vxc|lesson 2.wav|lesson 10.wav|Song.MP3|Zoo/");

    for (auto& e : listing.entries)
        EXPECT_EQ (e.size, e.isFolder ? e.size : 5) << e.file.getFileName();

    // Without a filter every visible entry is listed.
    EXPECT_EQ (Scanner::list (folder, nullptr).entries.size(), 13u);
}

// A folder that isn't there, or that goes away while it is read, lists
// nothing; so does a listing that was told to stop.
TEST (BrowseFolderScanner, FoldersThatGoAwayListNothing)
{
    ScopedServices services;
    const auto folder = testDocuments().getChildFile ("vanishing");

    auto refill = [&] {
        ASSERT_TRUE (folder.createDirectory());
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE (folder.getChildFile ("take " + String (i) + ".wav").replaceWithText ("x"));
    };

    HookFilter filter;
    EXPECT_FALSE (Scanner::list (folder, &filter).found);
    EXPECT_FALSE (Scanner::list (File(), &filter).found);

    refill();
    int asked = 0;
    filter.onAsk = [&] (const File&) { if (++asked == 3) folder.deleteRecursively(); };
    auto listing = Scanner::list (folder, &filter);
    EXPECT_FALSE (listing.found);
    EXPECT_TRUE (listing.entries.empty());

    refill();
    asked = 0;
    filter.onAsk = [&] (const File&) { if (++asked == 3) folder.moveFileTo (folder.getSiblingFile ("moved")); };
    EXPECT_FALSE (Scanner::list (folder, &filter).found);

    refill();
    filter.onAsk = nullptr;
    int polls = 0;
    listing = Scanner::list (folder, &filter, [&] { return ++polls > 10; });
    EXPECT_FALSE (listing.found);
    EXPECT_TRUE (listing.entries.empty());
    EXPECT_EQ (Scanner::list (folder, &filter).entries.size(), 50u);
}

// Folders are read on "FileBrowsePanelThread" and delivered on the message
// thread in the order asked; cancelling forgets the folder being read and
// those waiting.
TEST (BrowseFolderScanner, DeliversOnTheMessageThreadAndForgetsCancelledFolders)
{
    ScopedServices services;
    const auto root = testDocuments().getChildFile ("scanned");
    const auto a = root.getChildFile ("a"), b = root.getChildFile ("b"), c = root.getChildFile ("c");

    for (auto& f : { a, b, c })
        ASSERT_TRUE (f.createDirectory() && f.getChildFile (f.getFileName() + ".wav").replaceWithText ("x"));

    HookFilter filter;
    WaitableEvent gate;
    std::atomic<bool> inA { false };
    StringArray threads;
    CriticalSection threadsLock;
    filter.onAsk = [&] (const File& f) {
        {
            const ScopedLock sl (threadsLock);
            threads.addIfNotAlreadyThere (Thread::getCurrentThread() != nullptr ? Thread::getCurrentThread()->getThreadName() : "?");
        }

        if (f.getParentDirectory() == a)
        {
            inA = true;
            gate.wait (10000);
        }
    };

    StringArray delivered;
    Scanner scanner (&filter, [&] (Scanner::Listing&& l) {
        EXPECT_TRUE (MessageManager::getInstance()->isThisTheMessageThread());
        delivered.add (l.folder.getFileName() + ":" + namesOf (l));
    });

    scanner.request (a);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return inA.load(); }, 10000));
    scanner.request (b);
    EXPECT_TRUE (scanner.isBusy());
    scanner.cancelAll();
    gate.signal();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! scanner.isBusy(); }, 10000));
    runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_TRUE (delivered.isEmpty()) << delivered.joinIntoString (" ");

    scanner.request (c);
    scanner.request (b);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return delivered.size() == 2 && ! scanner.isBusy(); }, 10000));
    EXPECT_EQ (delivered.joinIntoString (" "), "c:c.wav b:b.wav");
    EXPECT_EQ (threads.joinIntoString (" "), "FileBrowsePanelThread");
}

TEST (BrowseFolderScanner, NamesThatAreNotUtf8AreShownWithAReplacementCharacter)
{
    struct Case { const char* bytes; const char* shown; };
    const Case cases[] = {
        { "lesson.mp3", "lesson.mp3" },
        { "caf\xe9.wav", "caf\xef\xbf\xbd.wav" },                 // Latin-1
        { "\xc4\xe3\xba\xc3.mp3", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.mp3" }, // GBK
        { "\xe4\xbd\xa0\xe5\xa5\xbd.mp3", "\xe4\xbd\xa0\xe5\xa5\xbd.mp3" },                 // UTF-8 stays
        { "a\xc0\xaf" "b", "a\xef\xbf\xbd\xef\xbf\xbd" "b" },         // an overlong "/"
        { "x\xed\xa0\x80y", "x\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdy" }, // a surrogate
        { "end\xe4\xbd", "end\xef\xbf\xbd\xef\xbf\xbd" },          // cut short
    };

    for (auto& c : cases)
        EXPECT_EQ (BrowseFolderScanner::decodeFileName (c.bytes), String::fromUTF8 (c.shown)) << c.shown;
}

// A recording whose name was written in another encoding is listed (with a
// replacement character where its bytes are not text) and opens.
TEST (BrowseFolderScanner, AFileWhoseNameIsNotUtf8IsListedAndOpens)
{
    ScopedServices services;
    const auto folder = testDocuments().getChildFile ("encodings");
    ASSERT_TRUE (folder.createDirectory());

    const auto wav = folder.getChildFile ("plain.wav");
    ASSERT_TRUE (writeTestAudio (wav, 22050));
    const std::string odd = folder.getFullPathName().toStdString() + "/caf\xe9.wav";
    ASSERT_EQ (::rename (wav.getFullPathName().toRawUTF8(), odd.c_str()), 0);

    AudioFormatManager formats;
    registerVxAudioFormats (formats);
    const BrowseFileFilter filter (formats);

    const auto listing = Scanner::list (folder, &filter);
    ASSERT_EQ (listing.entries.size(), 1u) << namesOf (listing);
    const auto& entry = listing.entries[0];
    EXPECT_EQ (entry.file.getFileName(), String::fromUTF8 ("caf\xef\xbf\xbd.wav"));
    EXPECT_GT (entry.size, 1000);

    std::unique_ptr<AudioFormatReader> reader (formats.createReaderFor (entry.file));
    ASSERT_NE (reader, nullptr);
    EXPECT_NEAR ((double) reader->lengthInSamples / reader->sampleRate, 0.5, 0.01);

    // Listed again, the same link serves.
    EXPECT_EQ (Scanner::list (folder, &filter).entries[0].file, entry.file);
    ::unlink (odd.c_str());
}

// A folder whose name was written in another encoding is listed as a folder
// and can be entered, and so can a folder of the same kind inside it: what
// they hold is listed and opens.
TEST (BrowseFolderScanner, AFolderWhoseNameIsNotUtf8CanBeEntered)
{
    ScopedServices services;
    const auto folder = testDocuments().getChildFile ("folder-encodings");
    ASSERT_TRUE (folder.createDirectory());
    const std::string outer = folder.getFullPathName().toStdString() + "/le\xe7ons";
    const std::string inner = outer + "/\xc4\xe3\xba\xc3";
    ASSERT_EQ (::mkdir (outer.c_str(), 0700), 0);
    ASSERT_EQ (::mkdir (inner.c_str(), 0700), 0);

    const auto wav = folder.getChildFile ("plain.wav");
    ASSERT_TRUE (writeTestAudio (wav, 22050));
    ASSERT_EQ (::link (wav.getFullPathName().toRawUTF8(), (outer + "/one.wav").c_str()), 0);
    ASSERT_EQ (::rename (wav.getFullPathName().toRawUTF8(), (inner + "/caf\xe9.wav").c_str()), 0);

    AudioFormatManager formats;
    registerVxAudioFormats (formats);
    const BrowseFileFilter filter (formats);

    const auto top = Scanner::list (folder, &filter);
    ASSERT_EQ (top.entries.size(), 1u) << namesOf (top);
    EXPECT_EQ (namesOf (top), String::fromUTF8 ("le\xef\xbf\xbdons/"));
    // The links live in the user's own folder, where nobody else can plant one.
    EXPECT_TRUE (top.entries[0].file.isAChildOf (File::getSpecialLocation (File::userHomeDirectory)))
        << top.entries[0].file.getFullPathName();

    const auto first = Scanner::list (top.entries[0].file, &filter);
    EXPECT_TRUE (first.found);
    EXPECT_EQ (namesOf (first), String::fromUTF8 ("\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd/|one.wav"));
    ASSERT_EQ (first.entries.size(), 2u);
    ASSERT_TRUE (first.entries[0].isFolder);

    const auto second = Scanner::list (first.entries[0].file, &filter);
    EXPECT_EQ (namesOf (second), String::fromUTF8 ("caf\xef\xbf\xbd.wav"));

    for (auto& file : { first.entries[1].file, second.entries.empty() ? File() : second.entries[0].file })
    {
        std::unique_ptr<AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr) << file.getFullPathName();
        EXPECT_NEAR ((double) reader->lengthInSamples / reader->sampleRate, 0.5, 0.01);
    }

    ::unlink ((inner + "/caf\xe9.wav").c_str());
    ::unlink ((outer + "/one.wav").c_str());
    ::rmdir (inner.c_str());
    ::rmdir (outer.c_str());
}
