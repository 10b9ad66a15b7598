#include "base/InterfaceTypeface.h"

#include <map>

namespace
{
    std::atomic<int> interfaceLanguage { 2 }; // a first start shows the Chinese interface

   #if JUCE_LINUX || JUCE_BSD
    // The framework's font scan here skips TrueType collections (".ttc"), the
    // form most Chinese typefaces come in (their faces also draw Latin text,
    // unlike the single-file fallbacks). It reads them through links named
    // ".ttf" in a folder of the user's cache.
    void registerFontCollections()
    {
        const auto home = File::getSpecialLocation (File::userHomeDirectory);
        const File folders[] = { File ("/usr/share/fonts"), File ("/usr/local/share/fonts"),
                                 home.getChildFile (".local/share/fonts"), home.getChildFile (".fonts") };
        Array<File> collections;

        for (auto& folder : folders)
            if (folder.isDirectory())
                folder.findChildFiles (collections, File::findFiles, true, "*.ttc;*.TTC");

        if (collections.isEmpty())
            return;

        const auto cache = SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
        const auto cacheFolder = File::isAbsolutePath (cache) ? File (cache) : home.getChildFile (".cache");
        const auto linkFolder = cacheFolder.getChildFile ("vx/font-collections");

        linkFolder.deleteRecursively();

        if (! linkFolder.createDirectory())
            return;

        for (int i = 0; i < collections.size(); ++i)
        {
            const auto link = linkFolder.getChildFile (String (i) + "-" + collections[i].getFileNameWithoutExtension() + ".ttf");
            collections.getReference (i).createSymbolicLink (link, true);
        }

        Typeface::scanFolderForFonts (linkFolder);
    }
   #endif

    const StringArray& installedTypefaceNames()
    {
        static const StringArray names = []
        {
           #if JUCE_LINUX || JUCE_BSD
            registerFontCollections();
           #endif
            return Font::findAllTypefaceNames();
        }();

        return names;
    }

    String firstInstalled (std::initializer_list<const char*> candidates, const StringArray& installed)
    {
        for (auto* name : candidates)
            if (installed.contains (name, true))
                return name;

        return {};
    }
}

const StringArray& InterfaceTypeface::getInstalledTypefaceNames() { return installedTypefaceNames(); }

void InterfaceTypeface::setInterfaceLanguage (int language) { interfaceLanguage = language; }
int InterfaceTypeface::getInterfaceLanguage() { return interfaceLanguage; }

bool InterfaceTypeface::isChineseLanguage (int language, const String& systemLanguage)
{
    return language == 2 || language == 3
        || systemLanguage == "zh" || systemLanguage == "Chinese" || systemLanguage == "tw";
}

String InterfaceTypeface::chooseTypefaceName (int language, const String& systemLanguage,
                                          const StringArray& installed)
{
    String name;

    if (isChineseLanguage (language, systemLanguage))
    {
        if (language == 3)
            name = firstInstalled ({ "Microsoft JhengHei", "Noto Sans CJK TC", "Source Han Sans TC" }, installed);

        if (name.isEmpty())
            name = firstInstalled ({ "Microsoft YaHei", "Noto Sans CJK SC", "Source Han Sans SC",
                                     "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK TC",
                                     "Droid Sans Fallback", "AR PL UMing CN", "AR PL UKai CN" },
                                   installed);
    }
    else
    {
        name = firstInstalled ({ "Verdana", "DejaVu Sans", "Liberation Sans", "Noto Sans", "FreeSans" },
                               installed);
    }

    return name.isNotEmpty() ? name : Font::getDefaultSansSerifFontName();
}

float InterfaceTypeface::heightForSameLetters (float englishHeight, float englishLetterHeight, float letterHeight)
{
    if (englishLetterHeight <= 0.0f || letterHeight <= 0.0f)
        return englishHeight;

    return englishHeight * englishLetterHeight / letterHeight;
}

float InterfaceTypeface::getCapitalHeight (const String& typefaceName)
{
    static CriticalSection lock;
    static std::map<String, float> known;
    const ScopedLock sl (lock);

    auto found = known.find (typefaceName);

    if (found != known.end())
        return found->second;

    float height = 0.0f;

    if (auto typeface = Font (typefaceName, 1.0f, Font::plain).getTypefacePtr())
    {
        Array<int> glyphs;
        Array<float> offsets;
        typeface->getGlyphPositions ("H", glyphs, offsets);
        Path outline;

        if (glyphs.size() == 1 && typeface->getOutlineForGlyph (glyphs[0], outline))
            height = outline.getBounds().getHeight();
    }

    known[typefaceName] = height;
    return height;
}

Font InterfaceTypeface::getDefaultFont() { return getFont (15.0f); }

Font InterfaceTypeface::getFont (float englishHeight)
{
    static const String systemLanguage = [] {
        auto lang = SystemStats::getUserLanguage();
        return lang.isNotEmpty() ? lang : String ("en");
    }();

    const int language = interfaceLanguage;
    const auto& installed = installedTypefaceNames();
    Font font (chooseTypefaceName (language, systemLanguage, installed), englishHeight, Font::plain);

    if (isChineseLanguage (language, systemLanguage))
    {
        font.setHeight (heightForSameLetters (englishHeight, getCapitalHeight (chooseTypefaceName (1, "en", installed)),
                                              getCapitalHeight (font.getTypefaceName())));
    }

    return font;
}

Font InterfaceTypeface::asDrawn (const Font& font)
{
    if (font.getTypefaceName() != Font::getDefaultSansSerifFontName())
        return font;

    auto result = getFont (font.getHeight()).withStyle (font.getStyleFlags());
    result.setHorizontalScale (font.getHorizontalScale());
    result.setExtraKerningFactor (font.getExtraKerningFactor());
    return result;
}

bool InterfaceTypeface::hasCjkCharacters (const String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = (uint32) *p;

        if ((c >= 0x2e80 && c <= 0x9fff)       // radicals, punctuation, kana, unified ideographs
            || (c >= 0xf900 && c <= 0xfaff)    // compatibility ideographs
            || (c >= 0xff00 && c <= 0xffef)    // full-width forms
            || (c >= 0x20000 && c <= 0x3134f)) // extensions
            return true;
    }

    return false;
}

Font InterfaceTypeface::fontForText (const Font& font, const String& text)
{
    if (! hasCjkCharacters (text))
        return font;

    const auto& installed = installedTypefaceNames();
    const auto chinese = chooseTypefaceName (2, "zh", installed);

    if (font.getTypefaceName() == chinese || chooseTypefaceName (3, "zh", installed) == font.getTypefaceName())
        return font;

    auto result = font;
    result.setTypefaceName (chinese);
    return result;
}
