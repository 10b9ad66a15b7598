#pragma once

#include "base/JuceHeader.h"

// Parses XML that may come from anyone (course documents, package entries,
// XML kept in the settings) without following it anywhere: the bytes are
// checked first and handed to XmlDocument from memory, with no input source.
// Refused are:
//  - any document type declaration or entity declaration ("<!DOCTYPE",
//    "<!ENTITY", any "<!" other than a comment or CDATA section),
//  - nesting deeper than maxDepth (a course is two levels deep),
//  - more than maxElements elements, more than maxBytes bytes,
//  - bytes that are not UTF-8, and NUL characters.
// Files are read only when they are plain files (never a FIFO or a device).
struct SafeXmlLimits
{
    int64 maxBytes = (int64) 64 << 20;
    int maxDepth = 16;
    int maxElements = 1 << 20;
};

class SafeXml
{
public:
    using Limits = SafeXmlLimits;

    // The limits of a course document: 5,000 sentences is far above any
    // real course (an hour of speech has about a thousand) and still opens
    // in about a second on a busy two-core machine.
    static constexpr int maxSentences = 5000;
    static Limits courseLimits();

    enum class Problem
    {
        none,
        unreadable,     // missing, not a plain file, or a read error
        tooLarge,       // over maxBytes
        notUtf8,
        declaration,    // a DOCTYPE, ENTITY or other "<!" declaration
        tooDeep,
        tooManyElements,
        malformed       // XmlDocument did not parse it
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

    // The byte check alone: Problem::none when the bytes may be parsed.
    static Problem check (const char* data, size_t size, const Limits&);
    static String describe (Problem);
};
