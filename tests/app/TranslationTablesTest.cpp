#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "app/window/CommandCenter.h"
#include "app/window/CommandIds.h"
#include "app/window/MainComponent.h"

#include <regex>
#include <string>

namespace
{
    // A C++ string literal's body as the program sees it.
    String unescape (const std::string& body)
    {
        std::string out;

        for (size_t i = 0; i < body.size(); ++i)
        {
            if (body[i] != '\\' || i + 1 == body.size())
            {
                out += body[i];
                continue;
            }

            switch (const char c = body[++i])
            {
                case 'n':  out += '\n'; break;
                case 'r':  out += '\r'; break;
                case 't':  out += '\t'; break;
                default:   out += c; break;
            }
        }

        return String::fromUTF8 (out.c_str());
    }

    // Every text the sources pass to the translation function as a literal
    // (adjacent literals joined), with where it was found.
    StringPairArray translatedLiterals()
    {
        StringPairArray found;
        const std::regex call (R"re(TRANS\s*\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re");
        const std::regex literal (R"re("((?:[^"\\]|\\.)*)")re");

        for (auto folder : { "app", "workflow", "course", "audio", "tools", "views", "prefs" })
        {
            const File root (String (VX_SOURCE_DIR) + "/" + folder);

            for (auto& file : root.findChildFiles (File::findFiles, true, "*.cpp;*.h"))
            {
                const auto text = file.loadFileAsString().toStdString();

                for (std::sregex_iterator it (text.begin(), text.end(), call), end; it != end; ++it)
                {
                    std::string joined;
                    const auto literals = (*it)[1].str();

                    for (std::sregex_iterator l (literals.begin(), literals.end(), literal); l != end; ++l)
                        joined += (*l)[1].str();

                    found.set (unescape (joined), file.getRelativePathFrom (File (VX_SOURCE_DIR)));
                }
            }
        }

        return found;
    }

    std::unique_ptr<LocalisedStrings> loadTable (const String& name)
    {
        const File file (String (VX_SOURCE_DIR) + "/resources/translations/" + name);
        return std::make_unique<LocalisedStrings> (file.loadFileAsString(), true);
    }

    const char* const tables[] = { "chinese_simplified.txt", "chinese_traditional.txt" };
    const String missing ("\x01 missing");
}

// Every text the program translates (its literal texts and the command
// table's names, descriptions and categories) is in both tables.
TEST (TranslationTables, HoldEveryTextTheProgramTranslates)
{
    ScopedServices services;
    ScriptedResponder boxes;
    MainComponent main;

    auto texts = translatedLiterals();
    ASSERT_GT (texts.size(), 100);

    Array<CommandID> ids;
    main.getCommandCenter().getAllCommands (ids);
    ASSERT_GT (ids.size(), 50);

    for (auto id : ids)
    {
        ApplicationCommandInfo info (id);
        main.getCommandCenter().getCommandInfo (id, info);

        // "FAQ" reads the same in every language.
        if (id == CommandIds::faq)
            continue;

        // Undo and Redo carry the name of their step after their own (none
        // here).
        const auto name = id == CommandIds::undo || id == CommandIds::redo ? info.shortName.trimEnd()
                                                                             : info.shortName;
        texts.set (name, "command " + String (id));
        texts.set (info.description, "command " + String (id));

        if (info.categoryName.isNotEmpty())
            texts.set (info.categoryName, "command " + String (id));
    }

    for (auto* name : tables)
    {
        SCOPED_TRACE (name);
        const auto table = loadTable (name);
        StringArray absent;

        for (auto& key : texts.getAllKeys())
            if (table->translate (key, missing) == missing)
                absent.add ("\"" + key + "\" (" + texts[key] + ")");

        EXPECT_TRUE (absent.isEmpty()) << absent.size() << " missing:\n" << absent.joinIntoString ("\n");
    }
}

// Dates written into files are English: the framework passes month and
// weekday names through the translation function, so no table may hold them.
TEST (TranslationTables, LeaveMonthAndWeekdayNamesAlone)
{
    StringArray names;

    for (int m = 0; m < 12; ++m)
        names.addArray ({ Time::getMonthName (m, false), Time::getMonthName (m, true) });

    for (int d = 0; d < 7; ++d)
        names.addArray ({ Time::getWeekdayName (d, false), Time::getWeekdayName (d, true) });

    for (auto* name : tables)
    {
        SCOPED_TRACE (name);
        const auto keys = loadTable (name)->getMappings().getAllKeys();

        for (auto& n : names)
            EXPECT_FALSE (keys.contains (n, true)) << n;
    }
}
