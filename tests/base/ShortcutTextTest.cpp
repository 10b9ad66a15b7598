#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "app/window/CommandCenter.h"
#include "base/CommandIds.h"
#include "app/window/MainComponent.h"
#include "views/SentenceMenu.h"
#include "base/ShortcutText.h"
#include "base/Globals.h"

TEST (ShortcutText, NamesKeysAsTheirCaps)
{
    constexpr int ctrl = ModifierKeys::ctrlModifier, shift = ModifierKeys::shiftModifier,
                  alt = ModifierKeys::altModifier;

    const std::pair<KeyPress, const char*> keys[] = {
        { KeyPress ('z', ctrl, 0), "Ctrl+Z" },
        { KeyPress ('s', ctrl | shift, 0), "Ctrl+Shift+S" },
        { KeyPress ('=', 0, 0), "=" },
        { KeyPress ('/', ctrl, 0), "Ctrl+/" },
        { KeyPress (KeyPress::deleteKey), "Del" },
        { KeyPress (KeyPress::tabKey, ctrl, 0), "Ctrl+Tab" },
        { KeyPress (KeyPress::returnKey), "Enter" },
        { KeyPress (KeyPress::spaceKey), "Space" },
        { KeyPress (KeyPress::leftKey, alt, 0), "Alt+Left" },
        { KeyPress (KeyPress::F8Key), "F8" },
        { KeyPress (KeyPress::F12Key, shift, 0), "Shift+F12" },
        { KeyPress (KeyPress::numberPad3), "Num 3" },
    };

    for (auto& [key, text] : keys)
        EXPECT_EQ (ShortcutText::describe (key), text) << key.getTextDescription();
}

// The menus show the keys of their commands in that form, also in
// submenus, and follow a changed mapping.
TEST (ShortcutText, MenusShowTheCommandsKeys)
{
    ScopedServices services;
    ScriptedResponder boxes;
    MainComponent main;

    auto keysOf = [] (const PopupMenu& menu, CommandID id)
    {
        for (PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id && it.getItem().commandManager != nullptr)
                return it.getItem().shortcutKeyDescription;

        return String ("(no item)");
    };

    const auto menu = SentenceMenu::build (SentenceMenu::stripSentence);
    EXPECT_EQ (keysOf (menu, CommandIds::merge), "=");
    EXPECT_EQ (keysOf (menu, CommandIds::removeSentence), "Del, Backspace");
    EXPECT_EQ (keysOf (menu, CommandIds::undo), "Ctrl+Z");

    const auto system = CommandCenter::createSystemMenu();
    EXPECT_EQ (keysOf (system, CommandIds::aboutWindow), "F8");
    EXPECT_EQ (keysOf (system, CommandIds::statisticsInfo), "Ctrl+I");
    EXPECT_EQ (keysOf (system, CommandIds::setupAudioDevices), "Ctrl+D"); // in "System setup"

    commandManager->getKeyMappings()->addKeyPress (CommandIds::merge, KeyPress ('m', ModifierKeys::altModifier, 0));
    EXPECT_EQ (keysOf (SentenceMenu::build (SentenceMenu::stripSentence), CommandIds::merge), "=, Alt+M");
}
