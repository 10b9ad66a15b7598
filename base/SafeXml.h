#pragma once

#include "base/JuceHeader.h"

// Parses XML that may come from anyone (course documents, package entries,
// XML kept in the settings) with expat, a parser made for untrusted input,
// and builds the XmlElement tree straight from its callbacks. Refused are:
//  - any document type declaration (so no entities beyond the five
//    predefined ones and no external references of any kind),
//  - nesting deeper than maxDepth (a course is two levels deep),
//  - more than maxElements elements, more than maxAttributes attributes on
//    one element, more than maxBytes bytes,
//  - bytes that are not UTF-8 (overlong forms included), NUL characters and
//    anything else that is not well-formed XML.
// Every step is linear in the size of the document.
// Files are read only when they are plain files (never a FIFO or a device).
struct SafeXmlLimits
{
    int64 maxBytes = (int64) 64 << 20;
    int maxDepth = 16;
    int maxElements = 1 << 20;
    int maxAttributes = 1000;
};

class SafeXml
{
public:
    using Limits = SafeXmlLimits;

    // The most sentences a course may have: a three-hour audiobook split at
    // its pauses stays under it. Every place a course is made or opened
    // checks this one figure and shows tooManySentencesText().
    static constexpr int maxSentences = 20000;
    static Limits courseLimits();
    static String tooManySentencesText();

    enum class Problem
    {
        none,
        unreadable,     // missing, not a plain file, or a read error
        tooLarge,       // over maxBytes
        notUtf8,
        declaration,    // a DOCTYPE (and with it any ENTITY) declaration
        tooDeep,
        tooManyElements,
        tooManyAttributes,
        malformed       // not well-formed XML
    };

    struct Result
    {
        std::unique_ptr<XmlElement> xml;
        Problem problem = Problem::none;
        String errorText; // empty when parsed
    };

    static Result parse (const void* data, size_t size, const Limits& = {});
    static Result parse (const String& text, const Limits& = {});
    static Result parseFile (const File& file, const Limits& = {});

    // Short forms: the element, or nullptr.
    static std::unique_ptr<XmlElement> parseText (const String& text, const Limits& limits = {})
    {
        return parse (text, limits).xml;
    }

    // Reads a plain file of at most maxBytes into `data` without blocking
    // on FIFOs or devices. False (with a reason) otherwise.
    static bool readPlainFile (const File& file, int64 maxBytes, MemoryBlock& data, String* errorText = nullptr);

    // True when the bytes are strict UTF-8: no overlong forms, no
    // surrogates, nothing above U+10FFFF.
    static bool isStrictUtf8 (const char* data, size_t size) noexcept;

    static String describe (Problem);

    // Adds the children after the parent's own in time linear in their
    // number (XmlElement::addChildElement walks the list each time).
    static void appendChildren (XmlElement& parent, std::vector<std::unique_ptr<XmlElement>>&& children);
};
