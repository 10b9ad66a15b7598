#include "base/ShortcutText.h"

String ShortcutText::describe (const KeyPress& key)
{
    String text;
    const auto mods = key.getModifiers();

    if (mods.isCtrlDown())   text << "Ctrl+";
    if (mods.isShiftDown())  text << "Shift+";
    if (mods.isAltDown())    text << "Alt+";

    const std::pair<int, const char*> names[] = {
        { KeyPress::spaceKey, "Space" },       { KeyPress::returnKey, "Enter" },
        { KeyPress::escapeKey, "Esc" },        { KeyPress::backspaceKey, "Backspace" },
        { KeyPress::deleteKey, "Del" },        { KeyPress::insertKey, "Ins" },
        { KeyPress::tabKey, "Tab" },           { KeyPress::homeKey, "Home" },
        { KeyPress::endKey, "End" },           { KeyPress::pageUpKey, "PgUp" },
        { KeyPress::pageDownKey, "PgDn" },     { KeyPress::leftKey, "Left" },
        { KeyPress::rightKey, "Right" },       { KeyPress::upKey, "Up" },
        { KeyPress::downKey, "Down" },
    };

    const int code = key.getKeyCode();

    for (auto& [c, name] : names)
        if (code == c)
            return text + name;

    if (code >= KeyPress::F1Key && code <= KeyPress::F16Key)
        return text + "F" + String (1 + code - KeyPress::F1Key);

    if (code >= KeyPress::numberPad0 && code <= KeyPress::numberPad9)
        return text + "Num " + String (code - KeyPress::numberPad0);

    if (code >= 33 && code < 176)
        return text + String::charToString (CharacterFunctions::toUpperCase ((juce_wchar) code));

    return key.getTextDescription();
}

void ShortcutText::describeCommandKeys (PopupMenu& menu)
{
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu != nullptr)
            describeCommandKeys (*item.subMenu);

        if (item.commandManager == nullptr || item.itemID == 0)
            continue;

        StringArray keys;

        for (auto& k : item.commandManager->getKeyMappings()->getKeyPressesAssignedToCommand (item.itemID))
            keys.add (describe (k));

        item.shortcutKeyDescription = keys.joinIntoString (", ");
    }
}
