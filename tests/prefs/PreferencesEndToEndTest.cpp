#include <gtest/gtest.h>
#include <set>
#include "support/TestSupport.h"
#include "support/SpokenFixture.h"
#include "support/MainAreaWindow.h"
#include "course/CourseTestSupport.h"
#include "views/ViewTestSupport.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "app/window/CommandCenter.h"
#include "base/CommandIds.h"
#include "app/window/StatusBar.h"
#include "prefs/ColourBlockComponent.h"
#include "prefs/ColourSelectorWithPreset.h"
#include "prefs/PreferenceRows.h"
#include "prefs/SystemSetupModule.h"
#include "prefs/SystemSetupPanel.h"
#include "prefs/VxLookAndFeel.h"
#include "support/GlyphCheck.h"
#include "views/PagesContainer.h"

using PreferenceRows::findRow;

namespace
{
    const KeyPress preferencesKey (',', ModifierKeys::commandModifier, 0);

    // What vxtool reads from the settings file.
    String storedSetting (const String& key)
    {
        String output;
        EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "settings", "get", key }, &output), 0) << output;
        // (A debug build tells JUCE's version on a line before.)
        const auto lines = StringArray::fromLines (output.trim());
        return lines[lines.size() - 1];
    }

    // A learner with a two-sentence course open in the main window.
    struct OpenCourse
    {
        explicit OpenCourse (int language = 1) : services (false, language)
        {
            const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-0101-1200-00",
                                             { { "0", "200000", "The first sentence", String::fromUTF8 ("第一句") },
                                               { "200001", "441000", "The second one", String::fromUTF8 ("第二句") } });
            EXPECT_TRUE (w.controller().openCourse (xml));
        }

        ~OpenCourse() { w.controller().closeCourse(); }

        // Ctrl+, while the window is hidden.
        SystemSetupModule& openPreferences()
        {
            auto* prefs = w.controller().getPreferences();

            if (prefs == nullptr || ! prefs->isVisible())
                w.key (preferencesKey);

            prefs = w.controller().getPreferences();
            EXPECT_TRUE (prefs != nullptr && prefs->isVisible());
            return *prefs;
        }

        Slider& slider (const char* key) { return *w.controller().getPreferences()->getPanel().getSlider (findRow (key)); }

        int pageWidth() const
        {
            auto* page = w.main.getPagesContainer().getPage (0);
            return page != nullptr ? page->getWidth() : -1;
        }

        void click (Button& b)
        {
            b.triggerClick();
            runMessageLoopUntil ([] { return false; }, 50);
        }

        ScopedServices services;
        ScriptedResponder boxes;
        MainAreaWindow w { true };
    };
}

// The page width slider lays the pages out again before OK; OK writes it
// into the settings file; Cancel after another edit brings back the stored
// width in the settings and on screen.
TEST (PreferencesEndToEnd, PageWidthFollowsAtOnceOkStoresItCancelRestoresIt)
{
    OpenCourse c;
    auto& prefs = c.openPreferences();
    EXPECT_TRUE (prefs.isAlwaysOnTop());
    EXPECT_TRUE (prefs.isOnDesktop());
    ASSERT_EQ (c.pageWidth(), 660);

    c.slider ("PageWidth").setValue (900, sendNotificationSync);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return c.pageWidth() == 900; }));
    EXPECT_TRUE (prefs.hasChanges());
    EXPECT_NE (storedSetting ("PageWidth"), "900");

    c.click (prefs.getOkButton());
    EXPECT_FALSE (prefs.isVisible());
    EXPECT_FALSE (prefs.hasChanges());
    EXPECT_EQ (storedSetting ("PageWidth"), "900");

    c.openPreferences();
    EXPECT_EQ (c.slider ("PageWidth").getValue(), 900.0);
    c.slider ("PageWidth").setValue (1500, sendNotificationSync);
    c.slider ("PageHeight").setValue (1000, sendNotificationSync);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return c.pageWidth() == 1500; }));

    c.click (prefs.getCancelButton());
    EXPECT_FALSE (prefs.isVisible());
    EXPECT_EQ (systemData->pageWidth, 900);
    EXPECT_EQ (systemData->pageHeight, 550);
    EXPECT_EQ (c.pageWidth(), 900);
    EXPECT_EQ (c.w.main.getPagesContainer().getPage (0)->getHeight(), 550);
    EXPECT_TRUE (c.boxes.requests.empty());
}

// The window outlives the course and keeps its edits until it is closed:
// closing with edits asks, "Save" keeps them, "Discard" brings back the
// file's values, so that a later save of all settings (Ctrl+H saves them)
// writes only what the learner kept.
TEST (PreferencesEndToEnd, ClosingWithEditsAsksAndTheWindowOutlivesTheCourse)
{
    enum class Closing { button, command, quitting };
    struct Case { const char* name; int answer; Closing how; int height; const char* kept; };
    const Case cases[] = {
        { "Discard, close button", 0, Closing::button, 1000, "550" },
        { "Save, command", 1, Closing::command, 1000, "1000" },
        // Quitting the program (its close button, the quit command) asks too.
        { "Save, quitting", 1, Closing::quitting, 800, "800" },
    };

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        OpenCourse c;
        auto& prefs = c.openPreferences();
        c.slider ("PageHeight").setValue (k.height, sendNotificationSync);

        c.w.controller().closeCourse();
        ASSERT_EQ (c.w.controller().getPreferences(), &prefs);
        EXPECT_TRUE (prefs.isVisible());
        EXPECT_TRUE (prefs.hasChanges());
        EXPECT_EQ (systemData->pageHeight, k.height);

        c.boxes.script ({ k.answer });

        if (k.how == Closing::command)
            c.w.key (preferencesKey);
        else if (k.how == Closing::quitting)
            c.w.controller().closeToolWindows();
        else
            prefs.userTriedToCloseWindow();

        ASSERT_EQ (c.boxes.requests.size(), 1u);
        const auto& q = c.boxes.requests[0];
        EXPECT_EQ (q.kind, Dialogs::Kind::okCancel);
        EXPECT_EQ (q.icon, MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (q.title, "Confirm");
        EXPECT_EQ (q.text, "The settings have changed. Do you want to save them?");
        EXPECT_EQ (q.buttons, StringArray ("Save", "Discard"));

        EXPECT_FALSE (prefs.isVisible());
        EXPECT_FALSE (prefs.hasChanges());
        systemData->saveSettings();
        EXPECT_EQ (storedSetting ("PageHeight"), k.kept);
        EXPECT_EQ (String (systemData->pageHeight), k.kept);

        // Closed without edits: no question.
        c.openPreferences();
        c.w.key (preferencesKey);
        EXPECT_EQ (c.boxes.requests.size(), 1u);
        EXPECT_FALSE (prefs.isVisible());
    }
}

// A preset colour for the status bar shows in the bar while the selector
// is open, and is stored with OK.
TEST (PreferencesEndToEnd, APresetColourShowsAtOnceAndIsStoredWithOk)
{
    OpenCourse c;
    auto& prefs = c.openPreferences();
    auto* block = prefs.getPanel().getColourBlock (findRow ("StatusbarBgColour"));
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block->colour, Colour (0xff000000));

    Component::SafePointer<ColourSelectorWithPreset> selector;
    c.boxes.onRequest = [&] (const Dialogs::Request& r)
    {
        if (r.kind == Dialogs::Kind::callOut)
            selector = dynamic_cast<ColourSelectorWithPreset*> (r.content);
    };

    block->mouseUp (makeMouseEvent (*block, { 10, 10 }, { 10, 10 }));
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getCurrentColour(), Colour (0xff000000));
    EXPECT_EQ (selector->getWidth(), 450);
    EXPECT_EQ (selector->getHeight(), 480);
    EXPECT_EQ (selector->findColour (ColourSelector::backgroundColourId), Colour (0xffededed));

    // The presets: 24 fixed colours.
    ASSERT_EQ (selector->getNumSwatches(), 24);
    EXPECT_EQ (selector->getSwatchColour (2), Colour (0xffff0000));
    EXPECT_EQ (selector->getSwatchColour (23), Colour (0xff708090));
    EXPECT_EQ (selector->getSwatchColour (24), Colour());
    selector->setSwatchColour (2, Colours::blue);
    EXPECT_EQ (selector->getSwatchColour (2), Colour (0xffff0000));

    // "Use this swatch as the current colour" on the red preset.
    selector->setCurrentColour (selector->getSwatchColour (2));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return systemData->statusbarBgColour == Colour (0xffff0000); }));
    EXPECT_EQ (block->colour, Colour (0xffff0000));

    auto& bar = c.w.main.getStatusBar();
    runMessageLoopUntil ([] { return false; }, 100);
    const auto shot = bar.createComponentSnapshot (bar.getLocalBounds());
    const auto bottomRows = Rectangle<int> (0, bar.getHeight() - 3, bar.getWidth(), 3);
    EXPECT_GT (countPixels (shot, bottomRows, Colour (0xffff0000)), bar.getWidth()) << "the bar is not red";
    savePicture (c.w.main, "preferences-statusbar-red.png");
    EXPECT_NE (storedSetting ("StatusbarBgColour"), "ffff0000");

    // (The box may have closed already: it closes when the learner clicks elsewhere.)
    if (auto* box = selector != nullptr ? selector->findParentComponentOfClass<CallOutBox>() : nullptr)
        box->dismiss();

    runMessageLoopUntil ([&] { return selector == nullptr; }, 3000);
    EXPECT_EQ (block->colour, Colour (0xffff0000));

    c.click (prefs.getOkButton());
    EXPECT_EQ (storedSetting ("StatusbarBgColour"), "ffff0000");
}

// "Reset all to defaults" asks first; on OK every setting goes back to its
// default and is saved, while the statistics and the window, device and
// key states stay.
TEST (PreferencesEndToEnd, ResetAllKeepsStatisticsAndWindowDeviceAndKeyStates)
{
    const StringArray kept { "FirstUsingDate", "TotalLearnTime", "TotalReviewTime", "TotalReviewSentences",
                             "MainWindowState", "AudioDeviceState", "UserKeyMapping", "FileBrowseRoot",
                             "LastAudioFolder" };

    for (int answer : { 0, 1 })
    {
        SCOPED_TRACE (answer);
        OpenCourse c;
        auto& p = systemData->getProperties();
        p.setValue ("TotalLearnTime", 1234);
        p.setValue ("TotalReviewTime", 56);
        p.setValue ("TotalReviewSentences", 7);
        p.setValue ("MainWindowState", "fs 10 10 900 700");
        p.setValue ("AudioDeviceState", "<DEVICESETUP deviceType=\"ALSA\"/>");
        p.setValue ("UserKeyMapping", "<KEYMAPPINGS basedOnDefaults=\"1\"/>");
        p.setValue ("FileBrowseRoot", "/tmp");
        p.setValue ("LastAudioFolder", "/tmp");
        systemData->pageWidth = 1200;
        systemData->cursorColour = Colours::red;
        systemData->saveSettings();
        c.w.controller().applyChangedPreferences();

        StringArray before;
        for (auto& key : kept)
            before.add (storedSetting (key));

        auto& prefs = c.openPreferences();
        c.boxes.script ({ answer });
        c.click (prefs.getResetButton());

        ASSERT_EQ (c.boxes.requests.size(), 1u);
        EXPECT_EQ (c.boxes.requests[0].kind, Dialogs::Kind::okCancel);
        EXPECT_EQ (c.boxes.requests[0].icon, MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (c.boxes.requests[0].title, "Confirm");
        EXPECT_EQ (c.boxes.requests[0].text, "Are you sure you want to restore all settings to their defaults?");
        EXPECT_EQ (c.boxes.requests[0].returnButton, 1) << "Return answers Cancel";

        EXPECT_TRUE (prefs.isVisible());
        EXPECT_FALSE (prefs.hasChanges());
        EXPECT_EQ (storedSetting ("PageWidth"), answer == 1 ? "660" : "1200");
        EXPECT_EQ (storedSetting ("CursorColour"), answer == 1 ? "ffffffff" : "ffff0000");
        EXPECT_EQ (c.slider ("PageWidth").getValue(), answer == 1 ? 660.0 : 1200.0);
        EXPECT_EQ (c.pageWidth(), answer == 1 ? 660 : 1200);

        for (int i = 0; i < kept.size(); ++i)
            EXPECT_EQ (storedSetting (kept[i]), before[i]) << kept[i];

        EXPECT_EQ (before[1], "1234");
        c.click (prefs.getCancelButton());
    }
}

// Language 1, 2 and 3 in turn: the panel, the menus and the status bar are
// relabelled at once, every text has its characters in the typeface it is
// drawn in (no empty boxes), and the panel is photographed from top to
// bottom in each language.
TEST (PreferencesEndToEnd, LanguageChangesRelabelEverythingWithoutEmptyBoxes)
{
    OpenCourse c;
    auto& prefs = c.openPreferences();
    auto& panel = prefs.getPanel();
    auto& look = LookAndFeel::getDefaultLookAndFeel();

    struct Case { int language; const char* heading; const char* ok; const char* preferences; const char* tooltip; };
    const Case cases[] = {
        { 2, "界面", "确定", "选项设置", "生疏语句数" },
        { 3, "介面", "確定", "偏好設定", "生疏語句數" },
        { 1, "Interface", "OK", "Preferences", "Number of unfamiliar sentences" },
        { 2, "界面", "确定", "选项设置", "生疏语句数" },
    };

    std::set<int> photographed;

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.language);
        panel.getComboBox (findRow ("Language"))->setSelectedId (k.language, sendNotificationSync);
        const auto heading = String::fromUTF8 (k.heading);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getRowLabel (0).getText() == heading; }));

        EXPECT_EQ (systemData->language, k.language);
        EXPECT_EQ (prefs.getOkButton().getButtonText(), String::fromUTF8 (k.ok));
        EXPECT_EQ (prefs.getName(), String::fromUTF8 (k.preferences));
        EXPECT_EQ (commandManager->getNameOfCommand (CommandIds::preferences), String::fromUTF8 (k.preferences));
        EXPECT_EQ (c.w.main.getStatusBar().getLabel (0).getTooltip(), String::fromUTF8 (k.tooltip));

        // Every label of the panel, the window and the main area.
        std::function<void (Component&)> checkLabels = [&] (Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* label = dynamic_cast<Label*> (child))
                {
                    EXPECT_TRUE (drawsEveryCharacter (look.getLabelFont (*label), label->getText())) << label->getText();

                    // A choice box shows its text in the typeface of the language
                    // (the list of languages in one that draws each in its script).
                    if (auto* box = dynamic_cast<ComboBox*> (&parent); box != nullptr
                                                                       && ! box->getProperties()[VxLookAndFeel::itemsInOwnScripts])
                    {
                        EXPECT_EQ (look.getLabelFont (*label).getTypefaceName(),
                                   InterfaceTypeface::getDefaultFont().getTypefaceName()) << label->getText();
                    }
                }

                if (auto* button = dynamic_cast<TextButton*> (child))
                {
                    EXPECT_TRUE (drawsEveryCharacter (look.getTextButtonFont (*button, button->getHeight()),
                                                      button->getButtonText())) << button->getButtonText();
                }

                checkLabels (*child);
            }
        };
        checkLabels (prefs);
        checkLabels (c.w.main);

        for (int row = 0; row < PreferenceRows::numRows; ++row)
        {
            auto* box = panel.getComboBox (row);

            // Typeface names are shown as the system names them; the
            // languages each in its own script, which the box's font draws.
            if (box == nullptr || PreferenceRows::getRows()[(size_t) row].mapping == PreferenceRows::Mapping::typeface)
                continue;

            for (int i = 0; i < box->getNumItems(); ++i)
            {
                EXPECT_TRUE (drawsEveryCharacter (look.getComboBoxFont (*box), box->getItemText (i))) << box->getItemText (i);
            }
        }

        // The system menu, in the menu's font.
        int items = 0;
        const auto menu = CommandCenter::createSystemMenu();
        for (PopupMenu::MenuItemIterator i (menu, true); i.next();)
        {
            const auto& item = i.getItem();
            ++items;
            EXPECT_TRUE (drawsEveryCharacter (look.getPopupMenuFont(), item.text)) << item.text;

            if (item.commandManager != nullptr && item.itemID == CommandIds::preferences)
            {
                EXPECT_EQ (item.text, String::fromUTF8 (k.preferences));
            }
        }
        EXPECT_GT (items, 10);

        // Nothing clipped: every row's text fits its label, squeezed at most
        // to 70 % of its width.
        for (int row = 0; row < PreferenceRows::numRows; ++row)
        {
            auto& label = panel.getRowLabel (row);
            const auto room = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
            EXPECT_LE (label.getFont().getStringWidthFloat (label.getText()) * 0.7f, room) << label.getText();
        }

        if (! photographed.insert (k.language).second)
            continue;

        auto& viewport = prefs.getViewport();
        const auto tag = languageTag (k.language);

        for (int shot = 0, y = 0; y < panel.getHeight(); ++shot, y += viewport.getViewHeight() - 30)
        {
            viewport.setViewPosition (0, y);
            savePicture (prefs, "preferences-" + tag + "-" + String (shot + 1) + ".png");
        }

        viewport.setViewPosition (0, 0);
        savePicture (c.w.main, "preferences-main-" + tag + ".png");
    }
}
