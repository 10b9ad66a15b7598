// The program's menus, dialogs and boxes in both Chinese interfaces, saved
// as pictures under "interface/" in the test artefacts, so that a look at
// them shows any English left, glyphs missing or words cut off. The main
// window, the note book, the course manager, the shortcut editor, the
// interpret window, the mixer, the file browser, the about window and the
// message boxes of their own workflows are photographed by their own tests.
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "support/BoxPhotographer.h"
#include "support/MainAreaWindow.h"
#include "support/SpokenFixture.h"
#include "course/CourseTestSupport.h"
#include "base/SystemData.h"
#include "app/window/CommandCenter.h"
#include "base/CommandIds.h"
#include "views/SentenceMenu.h"
#include "base/ShortcutText.h"
#include "audio/AudioDeviceChoice.h"
#include "workflow/Statistics.h"

namespace
{
    // Shows the menu on the test display, photographs its window, closes it.
    bool photographMenu (const PopupMenu& menu, const File& file)
    {
        Array<Component*> before;

        for (int i = 0; i < Desktop::getInstance().getNumComponents(); ++i)
            before.add (Desktop::getInstance().getComponent (i));

        PopupMenu (menu).showMenuAsync (PopupMenu::Options().withTargetScreenArea ({ 40, 40, 1, 1 }));
        Component* window = nullptr;

        runMessageLoopUntil ([&]
        {
            for (int i = 0; i < Desktop::getInstance().getNumComponents(); ++i)
                if (auto* c = Desktop::getInstance().getComponent (i); ! before.contains (c) && c->isVisible())
                    window = c;

            return window != nullptr;
        }, 5000);

        if (window != nullptr)
            BoxPhotographer::photograph (*window, file);

        PopupMenu::dismissAllActiveMenus();
        runMessageLoopUntil ([] { return false; }, 100);
        return window != nullptr;
    }

    // The menu and each of its submenus, as "name.png", "name-1.png" ...
    void photographMenuTree (const PopupMenu& menu, const String& name)
    {
        EXPECT_TRUE (photographMenu (menu, artefactsFolder().getChildFile (name + ".png"))) << name;
        int sub = 0;

        for (PopupMenu::MenuItemIterator it (menu); it.next();)
            if (auto* subMenu = it.getItem().subMenu.get())
                photographMenuTree (*subMenu, name + "-" + String (++sub));
    }

    bool hasChinese (const String& text)
    {
        for (auto c : text)
            if (c >= 0x2e80)
                return true;

        return false;
    }

    // Every item's text is in Chinese ("FAQ" reads the same everywhere).
    void expectTranslatedItems (const PopupMenu& menu, const String& name)
    {
        for (PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& text = it.getItem().text;

            if (text.isNotEmpty() && text != "FAQ")
            {
                EXPECT_TRUE (hasChinese (text)) << name << ": " << text;
            }
        }
    }
}

TEST (InterfacePhotographs, MenusDialogsAndBoxesInChinese)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs the test display";

    for (int language : { 2, 3 })
    {
        const auto tag = languageTag (language);
        const auto folder = "interface/" + tag + "/";
        ScopedServices services (true, language);
        BoxPhotographer boxes (folder + "box");

        MainAreaWindow w (true);
        const auto xml = makeTestCourse (SystemData::getTempFolder(), "2026-1214-1358-12",
                                         { { "0", "88199", "Listen to every word." },
                                           { "88200", "176399", "Then write it down.", {}, true },
                                           { "176400", "440999", "Check it at once." } });
        ASSERT_TRUE (w.controller().openCourse (xml));
        runMessageLoopUntil ([] { return false; }, 300);
        savePicture (w.main, folder + "main-window.png"); // (the test window's own title bar has no CJK face)

        // The menus: the system menu, the sentence menus of a block, a card
        // and the background, the time scale's zoom menu and a text field's.
        const auto systemMenu = CommandCenter::createSystemMenu();
        expectTranslatedItems (systemMenu, "system menu");
        photographMenuTree (systemMenu, folder + "menu-system");

        for (int context : { 0, 1, 2 })
        {
            const auto menu = SentenceMenu::build (context);
            expectTranslatedItems (menu, "sentence menu " + String (context));
            photographMenuTree (menu, folder + "menu-sentence-" + String (context));
        }

        PopupMenu zoom;
        zoom.addCommandItem (commandManager, CommandIds::zoomInStrip);
        zoom.addCommandItem (commandManager, CommandIds::zoomOutStrip);
        ShortcutText::describeCommandKeys (zoom);
        photographMenuTree (zoom, folder + "menu-time-scale");

        TextEditor field;
        PopupMenu fieldMenu;
        field.setText ("text");
        field.addPopupMenuItems (fieldMenu, nullptr);
        expectTranslatedItems (fieldMenu, "text field");
        photographMenuTree (fieldMenu, folder + "menu-text-field");

        // The audio device dialog.
        {
            auto selector = AudioDeviceChoice::createSelector (*deviceManager);
            DocumentWindow window (TRANS ("Setup audio devices"), Colours::lightgrey, 0);
            window.setContentNonOwned (selector.get(), true);
            window.setVisible (true);
            runMessageLoopUntil ([] { return false; }, 300);
            savePicture (*selector, folder + "audio-devices.png");
            window.clearContentComponent();
        }

        // The framework's own file chooser (no desktop chooser here).
        {
            WildcardFileFilter filter ("*.mp3;*.wav", "*", "audio");
            FileBrowserComponent browser (FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles,
                                          testDocuments(), &filter, nullptr);
            FileChooserDialogBox box (TRANS ("Open"), {}, browser, true, Colours::lightgrey);
            box.centreWithDefaultSize (nullptr);
            box.setVisible (true);
            runMessageLoopUntil ([] { return false; }, 500);
            savePicture (box, folder + "file-chooser.png");
        }

        // The mission as the floating button's tip (the statistics window
        // is photographed with its pictures on its own).

        TooltipWindow tip (nullptr, 0);
        tip.displayTip ({ 200, 200 }, Statistics::getMissionText (2, true, 12));
        savePicture (tip, folder + "mission-tip.png");
        tip.displayTip ({ 200, 200 }, Statistics::getMissionText (0, false, 0));
        savePicture (tip, folder + "mission-done-tip.png");

        w.controller().closeCourse();
    }
}
