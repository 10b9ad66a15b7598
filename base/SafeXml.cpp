#include "base/SafeXml.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    bool startsWith (const char* p, const char* end, const char* prefix)
    {
        const auto n = strlen (prefix);
        return (size_t) (end - p) >= n && memcmp (p, prefix, n) == 0;
    }

    // The position just after `marker` at or after p, or nullptr.
    const char* skipPast (const char* p, const char* end, const char* marker)
    {
        const auto n = strlen (marker);

        while ((size_t) (end - p) >= n)
        {
            auto* hit = static_cast<const char*> (memchr (p, marker[0], (size_t) (end - p)));

            if (hit == nullptr || (size_t) (end - hit) < n)
                return nullptr;

            if (memcmp (hit, marker, n) == 0)
                return hit + n;

            p = hit + 1;
        }

        return nullptr;
    }
}

SafeXml::Limits SafeXml::courseLimits()
{
    Limits limits;
    limits.maxElements = maxSentences + 1;
    return limits;
}

SafeXml::Problem SafeXml::check (const char* data, size_t size, const Limits& limits)
{
    if ((int64) size > limits.maxBytes)
        return Problem::tooLarge;

    if (memchr (data, 0, size) != nullptr || ! CharPointer_UTF8::isValidString (data, (int) size))
        return Problem::notUtf8;

    const char* p = data;
    const char* const end = data + size;
    int depth = 0, elements = 0;

    while (p < end)
    {
        p = static_cast<const char*> (memchr (p, '<', (size_t) (end - p)));

        if (p == nullptr)
            break;

        if (startsWith (p, end, "<!--"))
        {
            p = skipPast (p + 4, end, "-->");
        }
        else if (startsWith (p, end, "<![CDATA["))
        {
            p = skipPast (p + 9, end, "]]>");
        }
        else if (startsWith (p, end, "<!"))
        {
            return Problem::declaration;
        }
        else if (startsWith (p, end, "<?"))
        {
            p = skipPast (p + 2, end, "?>");
        }
        else if (startsWith (p, end, "</"))
        {
            if (--depth < 0)
                return Problem::malformed;

            p = skipPast (p + 2, end, ">");
        }
        else
        {
            // An element's start tag: find its end outside quoted values.
            char quote = 0;
            const char* q = p + 1;

            for (; q < end; ++q)
            {
                if (quote != 0)
                {
                    if (*q == quote)
                        quote = 0;
                }
                else if (*q == '"' || *q == '\'')
                {
                    quote = *q;
                }
                else if (*q == '>')
                {
                    break;
                }
            }

            if (q >= end)
                return Problem::malformed;

            if (++elements > limits.maxElements)
                return Problem::tooManyElements;

            if (q[-1] != '/' && ++depth > limits.maxDepth)
                return Problem::tooDeep;

            p = q + 1;
        }

        if (p == nullptr)
            return Problem::malformed;
    }

    return Problem::none;
}

SafeXml::Result SafeXml::parse (const void* data, size_t size, const Limits& limits)
{
    Result result;
    auto* bytes = static_cast<const char*> (data);

    // A UTF-8 byte order mark is allowed and dropped.
    if (size >= 3 && memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    result.problem = size == 0 ? Problem::malformed : check (bytes, size, limits);

    if (result.problem == Problem::none)
    {
        XmlDocument document (String::fromUTF8 (bytes, (int) size));
        document.setInputSource (nullptr);
        result.xml = document.getDocumentElement();

        if (result.xml == nullptr)
        {
            result.problem = Problem::malformed;
            result.errorText = describe (result.problem);

            if (document.getLastParseError().isNotEmpty())
                result.errorText << " (" << document.getLastParseError() << ")";

            return result;
        }
    }

    result.errorText = describe (result.problem);
    return result;
}

SafeXml::Result SafeXml::parse (const String& text, const Limits& limits)
{
    const auto utf8 = text.toUTF8();
    return parse (utf8.getAddress(), utf8.sizeInBytes() - 1, limits);
}

SafeXml::Result SafeXml::parseFile (const File& file, const Limits& limits)
{
    MemoryBlock data;
    Result result;

    if (! readPlainFile (file, limits.maxBytes, data, &result.errorText))
    {
        result.problem = Problem::unreadable;
        return result;
    }

    return parse (data.getData(), data.getSize(), limits);
}

bool SafeXml::readPlainFile (const File& file, int64 maxBytes, MemoryBlock& data, String* errorText)
{
    auto refuse = [errorText] (const String& text)
    {
        if (errorText != nullptr)
            *errorText = text;

        return false;
    };

    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return refuse ("can't open " + file.getFullPathName().quoted() + ": " + String (strerror (errno)));

    struct stat info {};
    bool ok = false;
    String problem;

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        problem = "not a plain file";
    else if ((int64) info.st_size > maxBytes)
        problem = "larger than " + String (maxBytes) + " bytes";
    else
    {
        data.setSize ((size_t) info.st_size);
        size_t got = 0;

        while (got < data.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (data.getData()) + got, data.getSize() - got);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break;

            got += (size_t) n;
        }

        ok = got == data.getSize();

        if (! ok)
            problem = "read error";
    }

    ::close (fd);

    if (! ok)
        return refuse (file.getFullPathName().quoted() + ": " + problem);

    return true;
}

String SafeXml::describe (Problem problem)
{
    switch (problem)
    {
        case Problem::none:            return {};
        case Problem::unreadable:      return "unreadable";
        case Problem::tooLarge:        return "too large";
        case Problem::notUtf8:         return "not UTF-8 text";
        case Problem::declaration:     return "holds a DOCTYPE or ENTITY declaration";
        case Problem::tooDeep:         return "nested too deeply";
        case Problem::tooManyElements: return "too many elements";
        case Problem::malformed:       return "not well-formed XML";
    }

    return {};
}
