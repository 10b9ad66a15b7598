#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseFiles.h"
#include "course/CourseImporter.h"
#include "base/PackageReader.h"
#include "base/SafeXml.h"

// Deterministic mutation loops over the readers of outside input: packages,
// course XML and lyrics files. Each starts from a small valid input and
// feeds byte flips, truncations and insertions (also of XML and zip
// fragments); nothing may crash, hang or assert. The number of cases is
// bounded so that the loops stay seconds long under the sanitizers.
namespace
{
    constexpr int casesPerReader = 1500;

    const char* const fragments[] = { "<a>", "</a>", "<!DOCTYPE x [<!ENTITY e \"&e;&e;\">]>", "&e;", "&#0;", "<![CDATA[",
                                      "\"", "'", ">", "\xff", "\xc3", "PK\x03\x04", "PK\x01\x02", "PK\x05\x06",
                                      "[99:99.99]", "[00:00.00]", "[-1:00.00]", "\r\n", "=",
                                      // what one reader may see otherwise than another: overlong "<",
                                      // quotes in comments, declarations in other spellings
                                      "\xc0\xbc", "\xe0\x80\xbc", "\xf0\x80\x80\xbc", "\xc0\xbc!DOCTYPE x [\xc0\xbc!ENTITY t \"LEAKED\">]>",
                                      "<!-- \" -->", "<!-- ' -->", "<!doctype x>", "<!DOCTYPE x SYSTEM \"/dev/zero\">",
                                      "<!DOCTYPE x [<!ENTITY % p SYSTEM \"/etc/passwd\"> %p;]>", "&t;", "<?pi \" ?>" };

    MemoryBlock mutate (const MemoryBlock& seed, Random& random)
    {
        MemoryBlock data (seed);
        const int steps = 1 + random.nextInt (4);

        for (int s = 0; s < steps; ++s)
        {
            const auto size = (int) data.getSize();

            switch (random.nextInt (5))
            {
                case 0: // flip bits
                    if (size > 0)
                        data[(size_t) random.nextInt (size)] ^= (char) (1 << random.nextInt (8));
                    break;

                case 1: // a random byte
                    if (size > 0)
                        data[(size_t) random.nextInt (size)] = (char) random.nextInt (256);
                    break;

                case 2: // truncate
                    data.setSize ((size_t) random.nextInt (size + 1));
                    break;

                case 3: // insert a fragment
                {
                    const char* f = fragments[random.nextInt ((int) std::size (fragments))];
                    data.insert (f, strlen (f), (size_t) random.nextInt (size + 1));
                    break;
                }

                default: // a little-endian number where sizes and offsets live
                    if (size >= 4)
                    {
                        const uint32 values[] = { 0, 1, 0xffffffffu, 0x7fffffffu, (uint32) size, (uint32) random.nextInt() };
                        const auto v = values[random.nextInt ((int) std::size (values))];
                        const auto at = (size_t) random.nextInt (size - 3);

                        for (int i = 0; i < 4; ++i)
                            data[at + (size_t) i] = (char) ((v >> (8 * i)) & 0xff);
                    }
                    break;
            }
        }

        return data;
    }

    const String courseName ("2026-0101-1000-00");

    String courseText()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<COURSE AudioFile=\"a.wav\" NowStatus=\"1\" NextReviewDate=\"1 Jan 2020\">"
               "<SENTENCE StartSamples=\"0\" EndSamples=\"44099\" EnglishText=\"One &amp; two\" NeedReview=\"1\"/>"
               "<SENTENCE StartSamples=\"44100\" EndSamples=\"88199\" ChineseText=\"\xe4\xbd\xa0\xe5\xa5\xbd\"/></COURSE>\n";
    }
}

TEST (MutationFuzz, PackagesAndTheirCourseXml)
{
    ScopedServices services;
    const auto folder = testDocuments().getChildFile ("fuzz");
    folder.createDirectory();

    ZipFile::Builder builder;
    const auto xml = courseText();
    builder.addEntry (new MemoryInputStream (xml.toRawUTF8(), xml.getNumBytesAsUTF8(), true), 0, courseName + ".xml", Time());
    MemoryBlock audio (600);

    for (size_t i = 0; i < audio.getSize(); ++i)
        audio[i] = (char) (i * 13);

    builder.addEntry (new MemoryInputStream (audio, true), 9, courseName + ".ogg", Time());
    MemoryOutputStream zip;
    builder.writeToStream (zip, nullptr);
    const auto seed = zip.getMemoryBlock();

    Random random (20261215);
    const auto package = folder.getChildFile (courseName + ".mvx");
    int unpacked = 0, refused = 0;

    for (int i = 0; i < casesPerReader; ++i)
    {
        const auto data = i == 0 ? seed : mutate (seed, random);
        package.replaceWithData (data.getData(), data.getSize());

        const auto out = folder.getChildFile ("out");
        String error;
        (CourseFiles::unpackPackage (package, out, &error) ? unpacked : refused)++;
        out.deleteRecursively();
        CourseFiles::readPackageXml (package);
    }

    EXPECT_GT (unpacked, 0);
    EXPECT_GT (refused, casesPerReader / 2);
}

TEST (MutationFuzz, CourseXml)
{
    ScopedServices services;
    const auto text = courseText();
    const auto body = text.fromFirstOccurrenceOf ("?>\n", false, false);
    const auto nested = String::repeatedString ("<a>", 40) + String::repeatedString ("</a>", 40);

    // The course, and the course behind declarations and comments that a
    // parser must refuse or skip; a mutation may unveil any of them.
    const StringArray seeds {
        text,
        "<!DOCTYPE COURSE [<!ENTITY t \"LEAKED\">]>" + body.replace ("One &amp; two", "&t;"),
        "<!-- \" --><!DOCTYPE COURSE SYSTEM \"/dev/zero\">" + body,
        "<?xml version=\"1.0\"?><!-- ' -->" + body.replace ("</COURSE>", "<!-- \" -->" + nested + "</COURSE>"),
    };

    std::vector<MemoryBlock> seedBytes;

    for (auto& s : seeds)
        seedBytes.emplace_back (s.toRawUTF8(), s.getNumBytesAsUTF8());

    // Overlong "<" where the course's own "<" are: these never parse.
    auto overlong = seeds[1].replace ("<!", "\x01!");
    std::string hidden (overlong.toRawUTF8());

    for (size_t at = 0; (at = hidden.find ('\x01', at)) != std::string::npos;)
        hidden.replace (at, 1, "\xc0\xbc");

    seedBytes.emplace_back (hidden.data(), hidden.size());

    const auto file = testDocuments().getChildFile (courseName + ".xml");
    Random random (1215);
    int parsed = 0;

    for (int i = 0; i < casesPerReader * 2; ++i)
    {
        const auto& seed = seedBytes[(size_t) i % seedBytes.size()];
        const auto data = i < (int) seedBytes.size() ? seed : mutate (seed, random);
        const auto result = SafeXml::parse (data.getData(), data.getSize(), SafeXml::courseLimits());

        if (result.xml != nullptr)
        {
            ++parsed;
            EXPECT_FALSE (result.xml->toString().contains ("LEAKED")) << i;
        }

        if (i % 8 == 0)
        {
            file.replaceWithData (data.getData(), data.getSize());
            CourseFiles::readCourseXml (file);
        }
    }

    EXPECT_GT (parsed, 0);
}

TEST (MutationFuzz, LyricsFiles)
{
    ScopedServices services;
    const String lrc = "[ti:Lesson]\n[00:00.50]Hello there.\n[00:01.75]Goodbye.\n[01:02.03]\xe4\xbd\xa0\xe5\xa5\xbd\n";
    const MemoryBlock seed (lrc.toRawUTF8(), lrc.getNumBytesAsUTF8());
    const auto file = testDocuments().getChildFile ("talk.lrc");
    CourseImporter importer (testDocuments().getChildFile ("talk.wav"), courseName, testDocuments().getChildFile ("out"));
    Random random (42);

    for (int i = 0; i < casesPerReader; ++i)
    {
        const auto data = i == 0 ? seed : mutate (seed, random);
        file.replaceWithData (data.getData(), data.getSize());
        XmlElement course ("COURSE");
        importer.readLyricsFile (file, course);
        EXPECT_LE (course.getNumChildElements(), 1000);
    }
}
