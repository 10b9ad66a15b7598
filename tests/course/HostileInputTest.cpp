#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseFiles.h"
#include "base/PackageReader.h"
#include "base/SafeXml.h"
#include "base/SystemData.h"

#include <sys/stat.h>

namespace
{
    const String name ("2026-0101-1000-00");

    String course (const String& inside = {}) { return "<COURSE AudioFile=\"a.wav\" NowStatus=\"1\">" + inside + "</COURSE>"; }

    // A stored zip of (name, bytes) entries, as the program packs courses.
    MemoryBlock makeZip (const std::vector<std::pair<String, MemoryBlock>>& entries, int level = 0)
    {
        ZipFile::Builder builder;

        for (auto& e : entries)
            builder.addEntry (new MemoryInputStream (e.second, true), level, e.first, Time());

        MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    MemoryBlock bytesOf (const String& text) { return MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    // The offsets of every occurrence of a 4-byte little-endian signature.
    std::vector<size_t> find (const MemoryBlock& zip, uint32 signature)
    {
        std::vector<size_t> hits;
        auto* p = static_cast<const uint8*> (zip.getData());

        for (size_t i = 0; i + 4 <= zip.getSize(); ++i)
            if (ByteOrder::littleEndianInt (p + i) == signature)
                hits.push_back (i);

        return hits;
    }

    void put16 (MemoryBlock& b, size_t at, uint16 v) { b[at] = (char) (v & 0xff); b[at + 1] = (char) (v >> 8); }
    void put32 (MemoryBlock& b, size_t at, uint32 v) { for (int i = 0; i < 4; ++i) b[at + (size_t) i] = (char) ((v >> (8 * i)) & 0xff); }

    File writePackage (const MemoryBlock& zip, const String& file = name + ".mvx")
    {
        auto package = testDocuments().getChildFile ("hostile").getChildFile (file);
        package.getParentDirectory().createDirectory();
        package.replaceWithData (zip.getData(), zip.getSize());
        return package;
    }
}

// Course documents are parsed from memory and refused when they declare a
// DTD or entities, nest too deeply, hold too many sentences or are not
// UTF-8; none of these reads a file, blocks, grows or crashes.
TEST (SafeXml, RefusesWhatIsNotACourseDocument)
{
    const String laughs = "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY a \"" + String::repeatedString ("x", 100000)
                          + "\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>" + course ("<SENTENCE EnglishText=\"&b;&b;&b;&b;\"/>");
    StringArray sentenceList;

    for (int i = 0; i < SafeXml::maxSentences + 1; ++i)
        sentenceList.add ("<SENTENCE StartSamples=\"" + String (i) + "\"/>");

    auto sentences = sentenceList.joinIntoString ({});

    struct Case { const char* name; String text; SafeXml::Problem problem; };
    const std::vector<Case> cases {
        { "DOCTYPE naming a local file", "<!DOCTYPE COURSE SYSTEM \"/etc/passwd\">" + course ("<SENTENCE EnglishText=\"&x;\"/>"), SafeXml::Problem::declaration },
        { "DOCTYPE naming /dev/zero", "<?xml version=\"1.0\"?>\n<!DOCTYPE COURSE [<!ENTITY z SYSTEM \"/dev/zero\">]>" + course ("<SENTENCE EnglishText=\"&z;\"/>"), SafeXml::Problem::declaration },
        { "an internal entity expanded thousands of times", laughs, SafeXml::Problem::declaration },
        { "60,000 nested elements", String::repeatedString ("<a>", 60000) + String::repeatedString ("</a>", 60000), SafeXml::Problem::tooDeep },
        { "more sentences than a course can have", course (sentences), SafeXml::Problem::tooManyElements },
        { "closing more than was opened", "<COURSE></a></a><a><a></COURSE>", SafeXml::Problem::malformed },
        { "not XML at all", "this is not XML", SafeXml::Problem::malformed },
    };

    for (auto& c : cases)
    {
        auto result = SafeXml::parse (c.text, SafeXml::courseLimits());
        EXPECT_EQ (result.xml, nullptr) << c.name;
        EXPECT_EQ ((int) result.problem, (int) c.problem) << c.name << ": " << result.errorText;
    }

    const char notUtf8[] = "<COURSE AudioFile=\"\xff\xfe\"/>";
    EXPECT_EQ ((int) SafeXml::parse (notUtf8, sizeof (notUtf8) - 1).problem, (int) SafeXml::Problem::notUtf8);

    // What real course documents hold still parses: the declaration, a
    // comment, CDATA, quotes and ">" inside values, the largest course.
    MemoryBlock fine ("\xef\xbb\xbf", 3);
    const auto fineText = bytesOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a note -->"
                                   + course ("<SENTENCE EnglishText=\"a &gt; b &amp; 'c' > d\"/><![CDATA[<!DOCTYPE>]]>"));
    fine.append (fineText.getData(), fineText.getSize());
    auto ok = SafeXml::parse (fine.getData(), fine.getSize(), SafeXml::courseLimits());
    ASSERT_NE (ok.xml, nullptr) << ok.errorText;
    EXPECT_EQ (ok.xml->getChildElement (0)->getStringAttribute ("EnglishText"), "a > b & 'c' > d");

    sentences = sentences.upToLastOccurrenceOf ("<SENTENCE", false, false);
    EXPECT_NE (SafeXml::parse (course (sentences), SafeXml::courseLimits()).xml, nullptr);
}

// A course file that is a FIFO is refused at once instead of blocking.
TEST (SafeXml, AFifoIsNotReadFrom)
{
    ScopedServices services;
    const auto fifo = testDocuments().getChildFile (name + ".xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    String error;
    EXPECT_EQ (CourseFiles::readCourseXml (fifo, &error), nullptr);
    EXPECT_TRUE (error.contains ("not a regular file")) << error;
}

// Hostile packages are refused before anything is extracted, with a reason;
// the library scan leaves them out and notes their names.
TEST (PackageReader, RefusesHostilePackages)
{
    ScopedServices services;
    const auto xml = bytesOf (course ("<SENTENCE/>"));
    MemoryBlock audio (4096);

    for (size_t i = 0; i < audio.getSize(); ++i)
        audio[i] = (char) (i * 7);

    const auto good = makeZip ({ { name + ".xml", xml }, { name + ".ogg", audio } });

    struct Case { const char* name; std::function<MemoryBlock()> make; const char* reason; bool xmlRefused = true; };
    const std::vector<Case> cases {
        { "a damaged byte in an entry", [&]
          {
              auto zip = good;
              zip[find (zip, 0x04034b50)[1] + 30 + (size_t) name.length() + 4 + 100] ^= 1;
              return zip;
          }, "checksum", false },
        { "an encrypted entry", [&]
          {
              auto zip = good;
              put16 (zip, find (zip, 0x04034b50)[0] + 6, 1);
              put16 (zip, find (zip, 0x02014b50)[0] + 8, 1);
              return zip;
          }, "encrypted" },
        { "sizes that lie", [&]
          {
              auto zip = good;
              put32 (zip, find (zip, 0x02014b50)[1] + 24, 1 << 20);
              put32 (zip, find (zip, 0x02014b50)[1] + 20, 1 << 20);
              return zip;
          }, "" },
        { "a name that is not UTF-8", [&]
          {
              auto zip = good;
              zip[find (zip, 0x04034b50)[0] + 30] = (char) 0xff;
              zip[find (zip, 0x02014b50)[0] + 46] = (char) 0xff;
              return zip;
          }, "UTF-8" },
        { "an entry expanding over 1000 times", [&]
          {
              return makeZip ({ { name + ".xml", xml }, { name + ".ogg", MemoryBlock (20 << 20, true) } }, 9);
          }, "expands" },
        { "an end record counting 2 of 3 directory records", [&]
          {
              auto zip = makeZip ({ { name + ".xml", xml }, { name + ".ogg", audio }, { name + ".smg", audio } });
              const auto end = find (zip, 0x06054b50).back();
              put16 (zip, end + 8, 2);
              put16 (zip, end + 10, 2);
              return zip;
          }, "more records than its end record counts" },
        { "not a zip", [] { return bytesOf ("not a zip at all, just text"); }, "not a readable package" },
        { "a truncated zip", [&]
          {
              auto zip = good;
              zip.setSize (zip.getSize() / 2);
              return zip;
          }, "not a readable package" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto package = writePackage (c.make());
        const auto folder = testDocuments().getChildFile ("unpacked");
        folder.deleteRecursively();
        String error;

        EXPECT_FALSE (CourseFiles::unpackPackage (package, folder, &error));
        EXPECT_TRUE (error.contains (c.reason)) << error;
        EXPECT_EQ (folder.getNumberOfChildFiles (File::findFiles | File::findDirectories), 0);
        EXPECT_EQ (CourseFiles::readPackageXml (package) == nullptr, c.xmlRefused);
    }

    // The untouched package unpacks whole.
    const auto folder = testDocuments().getChildFile ("unpacked");
    folder.deleteRecursively();
    String error;
    ASSERT_TRUE (CourseFiles::unpackPackage (writePackage (good), folder, &error)) << error;
    MemoryBlock back;
    folder.getChildFile (name + ".ogg").loadFileAsData (back);
    EXPECT_EQ (back, audio);
}

// A 2.7 KB package whose XML nests 60,000 elements, and one that names a
// DTD, are skipped by the library scan (named in the notes) while the good
// package beside them is found.
TEST (PackageReader, TheLibraryScanSkipsHostilePackages)
{
    ScopedServices services;
    const auto library = SystemData::getCourseFolder();
    library.createDirectory();

    const String yesterday = "1 Jan 2020";
    auto courseXml = [&] (const String& inside) { return "<COURSE AudioFile=\"a.wav\" NowStatus=\"1\" NextReviewDate=\"" + yesterday + "\">" + inside + "</COURSE>"; };

    const String deep = "2026-0101-1000-01", dtd = "2026-0101-1000-02", fine = "2026-0101-1000-03";
    const auto deepZip = makeZip ({ { deep + ".xml", bytesOf (String::repeatedString ("<a>", 60000) + String::repeatedString ("</a>", 60000)) } }, 9);
    EXPECT_LT (deepZip.getSize(), 4000u);
    library.getChildFile (deep + ".mvx").replaceWithData (deepZip.getData(), deepZip.getSize());

    const auto dtdZip = makeZip ({ { dtd + ".xml", bytesOf ("<!DOCTYPE COURSE SYSTEM \"/etc/passwd\">" + courseXml ("<SENTENCE EnglishText=\"&x;\"/>")) } });
    library.getChildFile (dtd + ".mvx").replaceWithData (dtdZip.getData(), dtdZip.getSize());

    const auto fineZip = makeZip ({ { fine + ".xml", bytesOf (courseXml ("<SENTENCE/>")) } });
    library.getChildFile (fine + ".mvx").replaceWithData (fineZip.getData(), fineZip.getSize());

    Array<File> due;
    int dueSentences = 0;
    StringArray skipped;
    CourseFiles::scanDueCourses (library, SystemData::getTempFolder(), Time::getCurrentTime(), due, dueSentences, &skipped);

    ASSERT_EQ (due.size(), 1);
    EXPECT_EQ (due[0].getFileNameWithoutExtension(), fine);
    ASSERT_EQ (skipped.size(), 2) << skipped.joinIntoString ("\n");
    EXPECT_TRUE (skipped[0].startsWith (deep) && skipped[0].contains ("deeply")) << skipped[0];
    EXPECT_TRUE (skipped[1].startsWith (dtd) && skipped[1].contains ("DOCTYPE")) << skipped[1];
}
