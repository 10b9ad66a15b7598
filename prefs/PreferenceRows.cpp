#include "prefs/PreferenceRows.h"
#include "base/SystemData.h"

namespace PreferenceRows
{
namespace
{
    using K = Kind;
    using M = Mapping;

    Row section (const char* label) { return { K::section, label }; }

    Row colour (const char* label, const char* key)
    {
        Row r { K::colour, label, key };
        r.changesLook = true;
        return r;
    }

    Row slider (const char* label, const char* key, double minimum, double maximum, double interval,
                const char* suffix = "", Mapping mapping = M::plain, bool changesLook = false)
    {
        Row r { K::slider, label, key, mapping, minimum, maximum, interval, suffix };
        r.changesLook = changesLook;
        return r;
    }

    Row combo (const char* label, const char* key, Mapping mapping, std::vector<Item> items,
               bool changesLook = false, bool translateItems = true)
    {
        Row r { K::combo, label, key, mapping };
        r.items = std::move (items);
        r.changesLook = changesLook;
        r.translateItems = translateItems;
        return r;
    }

    Row note (const char* text) { return { K::note, text }; }

    Row yesNo (const char* label, const char* key)
    {
        return combo (label, key, M::boolean, { { "Yes", 1 }, { "No", 2 } });
    }

    // The item whose stored word is `text` (in any case); 0 for none.
    int idOfWord (const Row& row, const String& text)
    {
        for (auto& item : row.items)
            if (item.word != nullptr && text.trim().equalsIgnoreCase (item.word))
                return item.id;

        return 0;
    }

    const std::vector<Item> styleItems {
        { "Plain", 1 }, { "Bold", 2 }, { "Italic", 3 }, { "Bold + Italic", 4 }, { "Underlined ", 5 },
        { "Bold + Underlined ", 6 }, { "Italic + Underlined ", 7 }, { "Bold + Italic + Underlined ", 8 }
    };
}


const std::vector<Row>& getRows()
{
    static const std::vector<Row> rows = []
    {
        std::vector<Row> r {
            section ("Interface"),
            // Each language by its own name, in its own script.
            combo ("Interface language", "Language", M::plain,
                   { { "English", 1 }, { "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87", 2 },
                     { "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87", 3 } }, true, false),
            colour ("Background colour of statusbar", "StatusbarBgColour"),
            colour ("Text colour of statusbar", "StatusbarTextColour"),
            colour ("Background colour of time scale", "TimeScaleBgColour"),
            colour ("Text and scale line colour of time scale", "TimeScaleTextColour"),
            section ("Audio thumbnail area"),
            colour ("Background colour of waveform", "AreaBgColour"),
            colour ("Colour of normal waveform", "AreaThumbColour"),
            colour ("Colour of unfamiliar waveform", "AreaReviewThumbColour"),
            colour ("Colour of thumbnail highlight", "AreaHighlightColour"),
            colour ("Colour of dash line between sentences", "DotLineColour"),
            colour ("Colour of play cursor", "CursorColour"),
            yesNo ("Affect previous/next when adjust a sentence's start/end", "EffOtherWhenAdjust"),
            section ("Pages area and page"),
            colour ("Background colour of pages area", "PagesBgColour"),
            combo ("Pages arrange style", "PageHorArrange", M::boolean, { { "Horizontal", 1 }, { "Vertical", 2 } }, true),
            colour ("Background colour of each page", "PageColour"),
            slider ("Width of each page", "PageWidth", 300, 1800, 10, " px", M::plain, true),
            slider ("Height of each page", "PageHeight", 200, 3000, 10, " px", M::plain, true),
            combo ("Page number place", "PageNumberPlace", M::idMinusOne,
                   { { "None", 1 }, { "Top left", 2 }, { "Top center", 3 }, { "Top right", 4 },
                     { "Bottom left", 5 }, { "Bottom center", 6 }, { "Bottom right", 7 } }, true),
            section ("Page sentences"),
            colour ("Colour of normal waveform of page", "PageThumbColour"),
            colour ("Colour of unfamiliar waveform of page", "PageReviewThumbColour"),
            colour ("Colour of page sentence highlight", "PageHighlightColour"),
            colour ("Foreign text colour of page", "ForeignTextColour"),
            combo ("Font of foreign text", "ForeignFont", M::typeface, {}, true, false),
            combo ("Style of foreign text", "ForeignFontStyle", M::idMinusOne, styleItems, true),
            slider ("Foreign text size of page", "ForeignFont", 20, 35, 1, " px", M::fontSize, true),
            colour ("Native text colour of page", "NativeTextColour"),
            combo ("Font of native text", "NativeFont", M::typeface, {}, true, false),
            combo ("Style of native text", "NativeFontStyle", M::idMinusOne, styleItems, true),
            slider ("Native text size of page", "NativeFont", 20, 35, 1, " px", M::fontSize, true),
            slider ("Interval percent when dictate of learning", "DictateInterval", 0, 500, 5, "%", M::percent),
            section ("File browser panel"),
            yesNo ("Auto play when a file selected", "FbAutoPlay"),
            yesNo ("Whether play loop the selected file", "FbAutoLoop"),
            slider ("Loop times", "FbLoopTimes", 1, 50, 1),
            combo ("After play", "FbAfterPlay", M::plain, { { "Stop", 1 }, { "Play next file", 2 } }),
            colour ("Background colour of root selector", "FbRootBgColour"),
            colour ("Text colour of root selector", "FbRootTextColour"),
            colour ("Background colour of files list area", "FbListBgColour"),
            colour ("Text colour of files list area", "FbListTextColour"),
            colour ("Highlight colour of the selected file", "FbHighlightColour"),
            colour ("Background colour of browser's player", "FbPlayerBgCOlour"),
            colour ("Text colour of browser's player", "FbPlayerTextColour"),
            section ("Review"),
            combo ("Review interval sequence", "IntervalSequence", M::plain,
                   { { "Cube root of 2", 1 }, { "Square root of 2", 2 }, { "Fibonacci sequence", 3 },
                     { "1.8 multiples", 4 }, { "Double sequence", 5 }, { "2.5 multiples", 6 },
                     { "Triple sequence", 7 } }),
            combo ("Max review interval days", "MaxIntervalDays", M::plain,
                   { { "3", 3 }, { "5", 5 }, { "8", 8 }, { "13", 13 }, { "21", 21 }, { "34", 34 },
                     { "55", 55 }, { "89", 89 }, { "144", 144 }, { "233", 233 }, { "365", 365 } }, false, false),
            combo ("Review begining at", "ReviewOnNextDay", M::boolean,
                   { { "Tomorrow", 1 }, { "The day after tomorrow", 2 } }),
            slider ("Can't learn new when these courses are due", "AtLeastUnreview", 1, 50, 1),
            yesNo ("Must be translation when review", "TransWhenReview"),
            combo ("Review order", "TransFirst", M::plain, { { "Translate first", 1 }, { "Interpret first", 2 } }),
            slider ("Allowed to retry these times when reviewing failed", "AtMostWhenReviewWrong", 1, 10, 1),
            combo ("Which text shows in interpret dialog", "ShowForeignOnInterpret", M::boolean,
                   { { "Original text", 1 }, { "Reference text", 2 } }),
            combo ("Review scheduler", "ReviewScheduler", M::word,
                   { { "Fixed steps", 1, "Fixed" }, { "FSRS", 2, "FSRS" } }),
            note ("Fixed steps: intervals grow by the sequence above. FSRS: a memory model sets each interval from your answers."),
            slider ("Desired retention (FSRS)", "DesiredRetention", 70, 97, 1, "%", M::percent),
            note ("How sure FSRS keeps you of a sentence when it comes due: higher means more reviews."),
            section ("Auto split"),
            combo ("How to find the pauses when auto split", "AutoSplitMode", M::plain,
                   { { "Automatic", 1 }, { "Fixed level", 2 }, { "Voice", 3 } }),
            slider ("Min length of silence when auto split (seconds)", "AutoSplitIntervalMinLength", 0.2, 2, 0.05, " s"),
            slider ("Min length of sentence when auto split (seconds)", "AutoSplitSentenceMinLength", 0.5, 12, 0.1, " s"),
            slider ("Min detect level of silence when auto split (dB)", "AutoSplitIntervalMinLevel", -70, -20, 1, " dB"),
            Row { K::info, "Level measured by the last auto split", "AutoSplitLastLevel" },
            section ("Audio record and render"),
            combo ("Audio sample rate of record and render", "AudioRenderSampleRate", M::plain,
                   { { "11025 hz", 11025 }, { "22050 hz", 22050 }, { "44100 hz", 44100 },
                     { "48000 hz", 48000 }, { "96000 hz", 96000 } }),
            combo ("Audio channels format of record and render", "AudioRenderChanels", M::plain,
                   { { "Mono", 1 }, { "Stereo", 2 } }),
            combo ("Audio compression quality of record and render", "AudioRenderQualityLevel", M::plain,
                   { { "1", 1 }, { "2", 2 }, { "3", 3 }, { "4", 4 }, { "5", 5 }, { "6", 6 },
                     { "7", 7 }, { "8", 8 }, { "9", 9 } }, false, false),
            section ("Mobile audio file"),
            slider ("Play times of non-unfamiliars in mobile file", "MobNonUnfTimes", 1, 20, 1),
            slider ("Play times of unfamiliars in mobile file", "MobUnfTimes", 1, 30, 1),
            slider ("Interval percent of unfamiliars in mobile file", "MobUnfInterval", 0, 300, 10, "%", M::percent),
            yesNo ("Generate the tip-sound before each unfamiliar", "MobUnTipSound"),
            slider ("Max mobile folder to keep", "KeepPreviousMobileDir", 0, 30, 1),
        };

        jassert ((int) r.size() == numRows);
        return r;
    }();

    return rows;
}

int findRow (const String& key)
{
    auto& rows = getRows();

    for (int i = 0; i < (int) rows.size(); ++i)
        if (rows[(size_t) i].key != nullptr && key == rows[(size_t) i].key)
            return i;

    return -1;
}

bool hasDefaultButton (int row)
{
    auto& r = getRows()[(size_t) row];

    // The text style and size rows are reset by their font's row.
    return r.kind != Kind::section && r.kind != Kind::info && r.kind != Kind::note && r.mapping != Mapping::fontSize
        && ! String (r.key).endsWith ("FontStyle");
}

Font& fontOf (const Row& row, SystemData& data)
{
    return String (row.key) == "NativeFont" ? data.nativeFont : data.foreignFont;
}

const Font& fontOf (const Row& row, const SystemData& data)
{
    return String (row.key) == "NativeFont" ? data.nativeFont : data.foreignFont;
}

Font rebuildFont (const Font& stored, const String& typeface, float height)
{
    return Font (typeface.isNotEmpty() ? typeface : stored.getTypefaceName(), height, Font::plain);
}

//==============================================================================
double getSliderValue (const Row& row, const SystemData& data)
{
    if (row.mapping == Mapping::fontSize)
        return fontOf (row, data).getHeight();

    String text;
    data.getSettingText (row.key, text);
    return text.getDoubleValue() * (row.mapping == Mapping::percent ? 100.0 : 1.0);
}

void storeSliderValue (const Row& row, double value, SystemData& data)
{
    if (row.mapping == Mapping::fontSize)
    {
        auto& font = fontOf (row, data);
        font = rebuildFont (font, {}, (float) value);
        return;
    }

    // (Integer settings read the text up to its point: the value truncated.)
    data.setSettingText (row.key, String (row.mapping == Mapping::percent ? value / 100.0 : value));
}

int getComboId (const Row& row, const SystemData& data, const StringArray& typefaces)
{
    if (row.mapping == Mapping::typeface)
        return typefaces.indexOf (fontOf (row, data).getTypefaceName()) + 1;

    String text;
    data.getSettingText (row.key, text);

    int id = 0;

    switch (row.mapping)
    {
        case Mapping::word:       id = idOfWord (row, text); break;
        case Mapping::boolean:    id = text == "1" ? 1 : 2; break;
        case Mapping::idMinusOne: id = text.getIntValue() + 1; break;
        default:                  id = roundToInt (text.getDoubleValue()); break;
    }

    for (auto& item : row.items)
        if (item.id == id)
            return id;

    return 0;
}

void storeComboId (const Row& row, int id, SystemData& data, const StringArray& typefaces)
{
    switch (row.mapping)
    {
        case Mapping::typeface:
            if (isPositiveAndBelow (id - 1, typefaces.size()))
            {
                auto& font = fontOf (row, data);
                font = rebuildFont (font, typefaces[id - 1], font.getHeight());
            }
            return;

        case Mapping::word:
            for (auto& item : row.items)
                if (item.id == id && item.word != nullptr)
                    data.setSettingText (row.key, item.word);
            return;

        case Mapping::boolean:    data.setSettingText (row.key, id == 1 ? "1" : "0"); return;
        case Mapping::idMinusOne: data.setSettingText (row.key, String (id - 1)); return;
        default:                  data.setSettingText (row.key, String (id)); return;
    }
}

Colour getColour (const Row& row, const SystemData& data)
{
    String text;
    data.getSettingText (row.key, text);
    return Colour::fromString (text);
}

void storeColour (const Row& row, Colour c, SystemData& data)
{
    data.setSettingText (row.key, c.toString());
}

//==============================================================================
double getDefaultSliderValue (const Row& row, const SystemData& data)
{
    if (row.mapping == Mapping::fontSize)
        return 22.0;

    return (double) data.getDefaultSettingValue (row.key) * (row.mapping == Mapping::percent ? 100.0 : 1.0);
}

int getDefaultComboId (const Row& row, const SystemData& data)
{
    const auto value = data.getDefaultSettingValue (row.key);

    switch (row.mapping)
    {
        case Mapping::word:       return idOfWord (row, value.toString());
        case Mapping::boolean:    return (bool) value ? 1 : 2;
        case Mapping::idMinusOne: return (int) value + 1;
        case Mapping::typeface:   return 0;
        default:                  return roundToInt ((double) value);
    }
}

Colour getDefaultColour (const Row& row, const SystemData& data)
{
    return Colour::fromString (data.getDefaultSettingValue (row.key).toString());
}
}
