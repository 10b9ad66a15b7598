/*
 * Turns XML from memory, a string or a file into a JUCE XmlElement tree within given limits, with
 * expat doing the reading. Strings and the contents of readable files are passed to the parse()
 * that takes bytes, which checks size and encoding before expat sees them. Expat calls TreeBuilder
 * for tags and text; it builds the tree, counts, and stops the parser at the first breach. parse()
 * then reports that breach or expat's own error, or takes the finished root.
 */
#include "base/SafeXml.h"
#include "base/PlainFile.h"

// Debian's expat is built with DTD support; its amplification limits are
// declared only under this name.
#define XML_DTD 1
#include <expat.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Builds the tree while expat reads. Each open element keeps its
    // children in a vector, and they are linked into the element when it
    // closes, last first, each put in front: XmlElement's own append walks
    // the whole list of children, which made long lists quadratic.
    class TreeBuilder
    {
    public:
        // expat keeps the this pointer and limits is held by reference, so the builder must stay
        // where it is, and the parser and the limits must outlive it.
        TreeBuilder (XML_Parser p, const SafeXml::Limits& l) : parser (p), limits (l)
        {
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characters);
            XML_SetStartDoctypeDeclHandler (parser, startDoctype);
            XML_SetEntityDeclHandler (parser, entityDeclaration);
            XML_SetExternalEntityRefHandler (parser, externalEntity);
        }

        // Frees what a stopped or failed parse left on the stack. Children in an Open are not yet
        // linked into their element, so deleting the element alone would leak them.
        ~TreeBuilder()
        {
            for (auto& open : stack)
                for (auto* child : open.children)
                    delete child;

            for (auto& open : stack)
                delete open.element;
        }

        SafeXml::Problem problem = SafeXml::Problem::none;

        std::unique_ptr<XmlElement> takeRoot() { return std::move (root); }

    private:
        struct Open
        {
            XmlElement* element;
            std::vector<XmlElement*> children;
        };

        // Keeps only the first problem. XML_FALSE makes the stop final, and XML_Parse then returns
        // an error status.
        void stop (SafeXml::Problem p)
        {
            if (problem == SafeXml::Problem::none)
                problem = p;

            XML_StopParser (parser, XML_FALSE);
        }

        // Text between tags becomes a text element, as XmlDocument makes
        // it; text that is only white space is left out.
        void flushText()
        {
            if (text.empty())
                return;

            const bool blank = text.find_first_not_of (" \t\r\n") == std::string::npos;

            if (! blank && ! stack.empty())
                addChild (XmlElement::createTextElement (String::fromUTF8 (text.data(), (int) text.size())));

            text.clear();
        }

        void addChild (XmlElement* child)
        {
            stack.back().children.push_back (child);
        }

        void start (const XML_Char* name, const XML_Char** attributes)
        {
            // expat may finish the token it was in after a stop.
            if (problem != SafeXml::Problem::none)
                return;

            // The text collected so far stands before this tag, so it must reach the parent before
            // the new element is pushed.
            flushText();

            if (++elements > limits.maxElements)
                return stop (SafeXml::Problem::tooManyElements);

            // The stack holds the open ancestors, not this element: with maxDepth 2, a root (size
            // 0) and its child (size 1) pass, and a grandchild (size 2) is refused.
            if ((int) stack.size() >= limits.maxDepth)
                return stop (SafeXml::Problem::tooDeep);

            int count = 0;

            // Names and values alternate up to a null: two attributes take five entries, and count
            // becomes 2.
            for (auto** a = attributes; *a != nullptr; a += 2)
                ++count;

            if (count > limits.maxAttributes)
                return stop (SafeXml::Problem::tooManyAttributes);

            auto element = std::make_unique<XmlElement> (String::fromUTF8 (name));

            // expat has refused repeated names, so each setAttribute adds
            // one; their number is bounded above.
            for (auto** a = attributes; *a != nullptr; a += 2)
                element->setAttribute (Identifier (String::fromUTF8 (a[0])), String::fromUTF8 (a[1]));

            stack.push_back ({ element.release(), {} });
        }

        void end()
        {
            if (problem != SafeXml::Problem::none || stack.empty())
                return;

            flushText();
            // Taken off the stack first, so that addChild() below finds the parent on top and the
            // destructor can't free an element that root or the parent now holds.
            auto open = std::move (stack.back());
            stack.pop_back();

            for (auto i = open.children.size(); i > 0; --i)
                open.element->prependChildElement (open.children[i - 1]);

            open.children.clear();

            if (stack.empty())
                root.reset (open.element);
            else
                addChild (open.element);
        }

        static void XMLCALL startElement (void* self, const XML_Char* name, const XML_Char** attributes)
        {
            static_cast<TreeBuilder*> (self)->start (name, attributes);
        }

        static void XMLCALL endElement (void* self, const XML_Char*)
        {
            static_cast<TreeBuilder*> (self)->end();
        }

        static void XMLCALL characters (void* self, const XML_Char* s, int length)
        {
            auto& builder = *static_cast<TreeBuilder*> (self);

            // expat may deliver one run of text in several pieces; they are joined here and become
            // one text element when flushText() runs at the next start or end tag.
            if (! builder.stack.empty() && builder.problem == SafeXml::Problem::none)
                builder.text.append (s, (size_t) length);
        }

        // Any DOCTYPE is refused, even one that declares nothing, so a document can't bring
        // entities of its own.
        static void XMLCALL startDoctype (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            static_cast<TreeBuilder*> (self)->stop (SafeXml::Problem::declaration);
        }

        static void XMLCALL entityDeclaration (void* self, const XML_Char*, int, const XML_Char*, int,
                                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
        {
            static_cast<TreeBuilder*> (self)->stop (SafeXml::Problem::declaration);
        }

        // Never reached without a DOCTYPE; refusing keeps it that way.
        static int XMLCALL externalEntity (XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
        {
            return XML_STATUS_ERROR;
        }

        XML_Parser parser;
        const SafeXml::Limits& limits;
        std::vector<Open> stack;
        std::unique_ptr<XmlElement> root;
        std::string text;
        int elements = 0;
    };
}

SafeXml::Limits SafeXml::courseLimits()
{
    Limits limits;
    // start() counts the root too; the extra one leaves room for it beside maxSentences other
    // elements.
    limits.maxElements = maxSentences + 1;
    return limits;
}

// The figure is part of the text that TRANS looks up, so a changed limit needs this sentence and
// its translations changed too.
String SafeXml::tooManySentencesText()
{
    return TRANS ("This course is too large to open.") + "\r\n"
         + TRANS ("A course can have at most 20000 sentences.");
}

// The lead byte picks the length, which is checked against the end before the following bytes are
// read: E2 82 AC advances 3, and C3 as the last byte fails. Empty input and zero bytes pass, so
// parse() looks for those itself.
bool SafeXml::isStrictUtf8 (const char* data, size_t size) noexcept
{
    auto* p = reinterpret_cast<const uint8*> (data);
    auto* const end = p + size;

    auto continuation = [] (uint8 c) { return (c & 0xc0) == 0x80; };

    while (p < end)
    {
        const uint8 c = *p;

        if (c < 0x80)
        {
            ++p;
            continue;
        }

        if (c >= 0xc2 && c <= 0xdf)
        {
            if (end - p < 2 || ! continuation (p[1]))
                return false;

            p += 2;
        }
        else if (c >= 0xe0 && c <= 0xef)
        {
            if (end - p < 3 || ! continuation (p[1]) || ! continuation (p[2]))
                return false;

            // E0 80 AF would spell a slash in three bytes, and ED A0 80 would give U+D800.
            if ((c == 0xe0 && p[1] < 0xa0)       // overlong
                || (c == 0xed && p[1] >= 0xa0))  // a surrogate
                return false;

            p += 3;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            if (end - p < 4 || ! continuation (p[1]) || ! continuation (p[2]) || ! continuation (p[3]))
                return false;

            if ((c == 0xf0 && p[1] < 0x90)       // overlong
                || (c == 0xf4 && p[1] >= 0x90))  // above U+10FFFF
                return false;

            p += 4;
        }
        else
        {
            return false; // a lone continuation byte, C0/C1 (overlong), or F5 and above
        }
    }

    return true;
}

SafeXml::Result SafeXml::parse (const void* data, size_t size, const Limits& limits)
{
    Result result;
    auto* bytes = static_cast<const char*> (data);

    // Moves result out, so each use has to return at once.
    auto fail = [&result] (Problem problem, const String& detail = {})
    {
        result.xml.reset();
        result.problem = problem;
        result.errorText = describe (problem);

        if (detail.isNotEmpty())
            result.errorText << " (" << detail << ")";

        return std::move (result);
    };

    // XML_Parse takes its length as an int, hence the second bound.
    if ((int64) size > limits.maxBytes || size > (size_t) std::numeric_limits<int>::max())
        return fail (Problem::tooLarge);

    // Also keeps a null pointer with size 0 from reaching memchr.
    if (size == 0)
        return fail (Problem::malformed);

    // Only so that the reason can be told: expat refuses these bytes too.
    if (memchr (bytes, 0, size) != nullptr || ! isStrictUtf8 (bytes, size))
        return fail (Problem::notUtf8);

    // UTF-8 whatever the document declares: nothing else is read.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)>
        parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);

    if (parser == nullptr)
        return fail (Problem::malformed, "out of memory");

    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    // Once 1 << 20 = 1048576 bytes are passed, expat gives up if entity expansion makes the total
    // more than 10 times the input.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification (parser.get(), 10.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold (parser.get(), 1 << 20);

    TreeBuilder builder (parser.get(), limits);
    // The whole document goes in as one final piece, so an element left open is an error here.
    const auto status = XML_Parse (parser.get(), bytes, (int) size, XML_TRUE);

    // Looked at before status, because after a stop expat itself could only say that parsing was
    // aborted.
    if (builder.problem != Problem::none)
        return fail (builder.problem);

    if (status != XML_STATUS_OK)
    {
        const auto code = XML_GetErrorCode (parser.get());
        const auto detail = String (XML_ErrorString (code)) + ", line "
                          + String ((int64) XML_GetCurrentLineNumber (parser.get()));
        return fail (Problem::malformed, detail);
    }

    result.xml = builder.takeRoot();

    if (result.xml == nullptr)
        return fail (Problem::malformed);

    return result;
}

SafeXml::Result SafeXml::parse (const String& text, const Limits& limits)
{
    // sizeInBytes() counts the terminating zero: abc gives 4, and 3 are parsed. With the zero
    // included, parse() would answer notUtf8.
    const auto utf8 = text.toUTF8();
    return parse (utf8.getAddress(), utf8.sizeInBytes() - 1, limits);
}

SafeXml::Result SafeXml::parseFile (const File& file, const Limits& limits)
{
    MemoryBlock data;
    Result result;
    const auto status = PlainFile::read (file, limits.maxBytes, data, &result.errorText);

    if (status != PlainFile::Status::ok)
    {
        // The errorText handed to PlainFile::read is kept here instead of the text from
        // describe().
        result.problem = status == PlainFile::Status::tooLarge ? Problem::tooLarge : Problem::unreadable;
        return result;
    }

    return parse (data.getData(), data.getSize(), limits);
}

bool SafeXml::readPlainFile (const File& file, int64 maxBytes, MemoryBlock& data, String* errorText)
{
    return PlainFile::read (file, maxBytes, data, errorText) == PlainFile::Status::ok;
}

// The children pass from the unique pointers to the parent, and the vector is left empty. A parent
// holding a and b that is given c collects a, b, c and prepends c, b, a, which leaves them in the
// order a, b, c.
void SafeXml::appendChildren (XmlElement& parent, std::vector<std::unique_ptr<XmlElement>>&& children)
{
    // The parent's own children are taken off from the front (each found at
    // once), then all are linked in from the last, each put in front.
    std::vector<XmlElement*> all;

    for (auto* child : parent.getChildIterator())
        all.push_back (child);

    // false detaches a child without deleting it. The children were collected beforehand because
    // removing them during the iteration would upset it.
    for (auto* child : all)
        parent.removeChildElement (child, false);

    for (auto& child : children)
        all.push_back (child.release());

    children.clear();

    for (auto i = all.size(); i > 0; --i)
        parent.prependChildElement (all[i - 1]);
}

String SafeXml::describe (Problem problem)
{
    // There is no default case, so a compiler can warn when a new Problem has no text here.
    switch (problem)
    {
        case Problem::none:            return {};
        case Problem::unreadable:      return "unreadable";
        case Problem::tooLarge:        return "too large";
        case Problem::notUtf8:         return "not UTF-8 text";
        case Problem::declaration:     return "holds a DOCTYPE or ENTITY declaration";
        case Problem::tooDeep:         return "nested too deeply";
        case Problem::tooManyElements: return "too many elements";
        case Problem::tooManyAttributes: return "too many attributes on one element";
        case Problem::malformed:       return "not well-formed XML";
    }

    return {};
}
