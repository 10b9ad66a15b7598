#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseFiles.h"
#include "base/SafeXml.h"

namespace
{
    const String courseName ("2026-0101-1000-00");

    std::string course (const std::string& inside = {})
    {
        return "<COURSE AudioFile=\"a.wav\" NowStatus=\"1\">" + inside + "</COURSE>";
    }

    std::string repeated (const std::string& s, int times)
    {
        std::string r;
        r.reserve (s.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            r += s;

        return r;
    }

    SafeXml::Result parse (const std::string& bytes, const SafeXml::Limits& limits = SafeXml::courseLimits())
    {
        return SafeXml::parse (bytes.data(), bytes.size(), limits);
    }

    const std::string overlongLess = "\xc0\xbc"; // "<" in two bytes, which UTF-8 forbids
}

// Documents that another reading of the same bytes would take for something
// else: each is refused for what it is, and nothing of a declaration ever
// reaches the tree.
TEST (SafeXml, RefusesDocumentsThatHideDeclarationsOrDepth)
{
    const std::string entity = "<!ENTITY t \"LEAKED\">";
    const std::string deep = repeated ("<a>", 30000) + repeated ("</a>", 30000);

    struct Case { const char* name; std::string text; SafeXml::Problem problem; };
    const std::vector<Case> cases {
        { "an overlong \"<\" hiding a DOCTYPE",
          overlongLess + "!DOCTYPE COURSE [" + overlongLess + "!ENTITY t \"LEAKED\">]>"
              + course ("<SENTENCE EnglishText=\"&t;\"/>"), SafeXml::Problem::notUtf8 },
        { "an overlong \"<\" in three bytes", "\xe0\x80\xbc" "a/>" + course(), SafeXml::Problem::notUtf8 },
        { "an overlong \"<\" in four bytes", course ("\xf0\x80\x80\xbc" "a/>"), SafeXml::Problem::notUtf8 },
        { "30,000 nested elements", course (deep), SafeXml::Problem::tooDeep },
        { "30,000 nested elements written with overlong \"<\"",
          course (repeated (overlongLess + "a>", 30000) + repeated (overlongLess + "/a>", 30000)), SafeXml::Problem::notUtf8 },
        { "a quote inside a comment hiding the depth",
          "<COURSE><!-- \" -->" + deep + "<!-- \" --></COURSE>", SafeXml::Problem::tooDeep },
        { "a quote inside a comment inside the root tag",
          "<COURSE <!-- ' --> >" + deep + "</COURSE>", SafeXml::Problem::malformed },
        { "DOCTYPE with an internal entity", "<!DOCTYPE COURSE [" + entity + "]>" + course ("<SENTENCE EnglishText=\"&t;\"/>"),
          SafeXml::Problem::declaration },
        { "DOCTYPE after a comment and a processing instruction",
          "<?xml version=\"1.0\"?><!-- \" --><?pi ' ?><!DOCTYPE COURSE [" + entity + "]>" + course(), SafeXml::Problem::declaration },
        { "DOCTYPE naming /dev/zero", "<!DOCTYPE COURSE SYSTEM \"/dev/zero\">" + course(), SafeXml::Problem::declaration },
        { "DOCTYPE with a parameter entity",
          "<!DOCTYPE COURSE [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]>" + course(), SafeXml::Problem::declaration },
        { "DOCTYPE in lower case", "<!doctype COURSE>" + course(), SafeXml::Problem::malformed },
        { "an entity nobody declared", course ("<SENTENCE EnglishText=\"&t;\"/>"), SafeXml::Problem::malformed },
        { "a NUL character reference", course ("<SENTENCE EnglishText=\"&#0;\"/>"), SafeXml::Problem::malformed },
        { "UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + course ("<SENTENCE EnglishText=\"\xe4\xbd\xa0\"/>"),
          SafeXml::Problem::none },
        { "a surrogate in UTF-8", course ("<SENTENCE EnglishText=\"\xed\xa0\x80\"/>"), SafeXml::Problem::notUtf8 },
        { "a second root", course() + course(), SafeXml::Problem::malformed },
        { "1,001 attributes on one element", [] { std::string a; for (int i = 0; i < 1001; ++i) a += " a" + std::to_string (i) + "=\"\""; return course ("<SENTENCE" + a + "/>"); }(),
          SafeXml::Problem::tooManyAttributes },
    };

    for (auto& c : cases)
    {
        const auto result = parse (c.text);
        EXPECT_EQ ((int) result.problem, (int) c.problem) << c.name << ": " << result.errorText;

        if (c.problem != SafeXml::Problem::none)
        {
            EXPECT_EQ (result.xml, nullptr) << c.name;
        }
        else if (result.xml != nullptr)
        {
            EXPECT_FALSE (result.xml->toString().contains ("LEAKED")) << c.name;
        }
    }
}

// Large but harmless documents parse whole, in order, in time linear in
// their size: one attribute of 400,000 "&amp;", 20,000 sentences, long runs
// of text and references. Judged by the tree they give.
TEST (SafeXml, LargeDocumentsParseWhole)
{
    const auto ampersands = parse (course ("<SENTENCE EnglishText=\"" + repeated ("&amp;", 400000) + "\"/>"));
    ASSERT_NE (ampersands.xml, nullptr) << ampersands.errorText;
    EXPECT_EQ (ampersands.xml->getChildElement (0)->getStringAttribute ("EnglishText"), String::repeatedString ("&", 400000));

    std::string sentences;

    for (int i = 0; i < SafeXml::maxSentences; ++i)
        sentences += "<SENTENCE StartSamples=\"" + std::to_string (i) + "\"/>";

    const auto largest = parse (course (sentences));
    ASSERT_NE (largest.xml, nullptr) << largest.errorText;
    ASSERT_EQ (largest.xml->getNumChildElements(), SafeXml::maxSentences);

    int expected = 0;

    for (auto* s : largest.xml->getChildIterator())
        EXPECT_EQ (s->getIntAttribute ("StartSamples"), expected++);

    const auto tooMany = parse (course (sentences + "<SENTENCE/>"));
    EXPECT_EQ (tooMany.xml, nullptr);
    EXPECT_EQ ((int) tooMany.problem, (int) SafeXml::Problem::tooManyElements);

    const auto lessThans = parse (course ("<SENTENCE>" + repeated ("&lt;", 500000) + "</SENTENCE>"));
    ASSERT_NE (lessThans.xml, nullptr) << lessThans.errorText;
    EXPECT_EQ (lessThans.xml->getChildElement (0)->getAllSubText(), String::repeatedString ("<", 500000));
}

// What XmlDocument gave for mixed content, the tree still gives: text
// between elements in its place, white space alone left out, CDATA as
// text, a byte order mark and the declaration accepted, non-ASCII names.
TEST (SafeXml, BuildsTheTreeXmlDocumentBuilt)
{
    const std::string text = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a note -->\n"
                             "<KEYMAPPINGS basedOnDefaults=\"1\">\n  <MAPPING commandId=\"1\" description=\"a &gt; b &amp; 'c' > d\"/>\n"
                             "  first<b>bold</b>last <![CDATA[<!DOCTYPE>]]>\n  <\xe4\xbd\xa0 \xe5\xa5\xbd=\"x\"/>\n</KEYMAPPINGS>";
    const auto result = parse (text, {});
    ASSERT_NE (result.xml, nullptr) << result.errorText;
    auto& root = *result.xml;

    EXPECT_TRUE (root.hasTagName ("KEYMAPPINGS"));
    ASSERT_EQ (root.getNumChildElements(), 5);
    EXPECT_EQ (root.getChildElement (0)->getStringAttribute ("description"), "a > b & 'c' > d");
    EXPECT_TRUE (root.getChildElement (1)->isTextElement());
    EXPECT_EQ (root.getChildElement (1)->getText().trim(), "first");
    EXPECT_EQ (root.getChildElement (2)->getAllSubText(), "bold");
    EXPECT_EQ (root.getChildElement (3)->getText().trim(), "last <!DOCTYPE>");
    EXPECT_EQ (root.getChildElement (4)->getTagName(), String::fromUTF8 ("\xe4\xbd\xa0"));

    // It reads back what XmlElement writes.
    const auto again = SafeXml::parseText (root.toString());
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->isEquivalentTo (&root, false));
}

// Children added in bulk keep their order after the parent's own.
TEST (SafeXml, AppendsChildrenInOrder)
{
    XmlElement parent ("COURSE");
    parent.createNewChildElement ("A");
    parent.createNewChildElement ("B");

    std::vector<std::unique_ptr<XmlElement>> more;

    for (auto name : { "C", "D", "E" })
        more.push_back (std::make_unique<XmlElement> (name));

    SafeXml::appendChildren (parent, std::move (more));
    StringArray names;

    for (auto* child : parent.getChildIterator())
        names.add (child->getTagName());

    EXPECT_EQ (names, StringArray ({ "A", "B", "C", "D", "E" }));

    XmlElement empty ("COURSE");
    std::vector<std::unique_ptr<XmlElement>> two;
    two.push_back (std::make_unique<XmlElement> ("X"));
    two.push_back (std::make_unique<XmlElement> ("Y"));
    SafeXml::appendChildren (empty, std::move (two));
    EXPECT_EQ (empty.getChildElement (0)->getTagName(), "X");
    EXPECT_EQ (empty.getChildElement (1)->getTagName(), "Y");
}
