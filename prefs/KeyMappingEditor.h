#pragma once

#include "base/JuceHeader.h"

// The editor of the keyboard shortcuts: every command of the command
// manager, grouped by category, with up to three key presses each, which the
// learner adds, changes, removes or resets to the defaults. It edits the
// mapping set directly (there is no cancel); the caller stores the
// differences from the defaults when its dialog closes.
//
// Built like JUCE's KeyMappingEditorComponent (the same behaviour and texts,
// all through the translation function), with the program's sizes and
// painting, and with every question asked through the dialog seam.
class KeyMappingEditor : public Component
{
public:
    explicit KeyMappingEditor (KeyPressMappingSet& mappings);
    ~KeyMappingEditor() override;

    KeyPressMappingSet& getMappings() const noexcept { return mappings; }
    ApplicationCommandManager& getCommandManager() const noexcept { return mappings.getCommandManager(); }

    // A known command that isn't hidden from the key editor.
    virtual bool shouldCommandBeIncluded (CommandID commandID);
    // Commands whose keys are shown but can't be changed.
    virtual bool isCommandReadOnly (CommandID commandID);
    virtual String getDescriptionForKeyPress (const KeyPress& key);

    // Asks "Reset to defaults" and resets every mapping on "Reset".
    void askToResetToDefaults();

    void parentHierarchyChanged() override;
    void resized() override;

    TreeView& getTree() noexcept { return tree; }
    TextButton& getResetButton() noexcept { return resetButton; }

    class ChangeKeyButton;
    class ItemComponent;

    // The row of a command while its category is open and the row is on
    // screen in the tree (null otherwise).
    ItemComponent* findItemComponent (CommandID commandID) const;

    //==============================================================================
    // One assigned key press (keyNum 0 to 2) or the "add" button (keyNum -1).
    class ChangeKeyButton : public Button
    {
    public:
        ChangeKeyButton (KeyMappingEditor& owner, CommandID commandID, const String& keyName, int keyNum);
        ~ChangeKeyButton() override;

        void paintButton (Graphics& g, bool isOver, bool isDown) override;
        void clicked() override;
        using Button::clicked;

        // Waits for a key press in the "New key-mapping" window and assigns it.
        void assignNewKey();
        // Gives this button's command the key (asking first when another
        // command has it, unless dontAskUser).
        void setNewKey (const KeyPress& newKey, bool dontAskUser);

        void fitToContent (int rowHeight);
        int getKeyNum() const noexcept { return keyNum; }
        CommandID getCommandID() const noexcept { return commandID; }

        // The modal window that waits for a key press.
        class KeyEntryWindow : public AlertWindow
        {
        public:
            explicit KeyEntryWindow (KeyMappingEditor& owner);
            ~KeyEntryWindow() override;

            bool keyPressed (const KeyPress& key) override;
            bool keyStateChanged (bool isKeyDown) override;

            // What the window says now.
            const String& getMessage() const noexcept { return message; }

            KeyPress lastPress;

        private:
            KeyMappingEditor& owner;
            String message;

            JUCE_DECLARE_NON_COPYABLE (KeyEntryWindow)
        };

    private:
        KeyMappingEditor& owner;
        const CommandID commandID;
        const int keyNum;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangeKeyButton)
    };

    //==============================================================================
    // A command's row: its name and its key buttons; clicks go to the buttons.
    class ItemComponent : public Component
    {
    public:
        ItemComponent (KeyMappingEditor& owner, CommandID commandID);

        void paint (Graphics& g) override;
        void resized() override;

        CommandID getCommandID() const noexcept { return commandID; }
        int getNumButtons() const noexcept { return keyChangeButtons.size(); }
        ChangeKeyButton* getButton (int index) const noexcept { return keyChangeButtons[index]; }
        // The "add" button (always the last one).
        ChangeKeyButton* getAddButton() const noexcept { return keyChangeButtons.getLast(); }

        static constexpr int maxNumAssignments = 3;

    private:
        void addKeyPressButton (const String& description, int index, bool isReadOnly);

        KeyMappingEditor& owner;
        const CommandID commandID;
        OwnedArray<ChangeKeyButton> keyChangeButtons;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemComponent)
    };

    static constexpr int categoryRowHeight = 30;
    static constexpr int mappingRowHeight = 28;
    static constexpr int keyButtonWidth = 120;
    static constexpr int keyButtonHeight = 25;

private:
    class TopLevelItem;
    class CategoryItem;
    class MappingItem;

    KeyPressMappingSet& mappings;
    TreeView tree;
    TextButton resetButton;
    DrawableRectangle separator;
    std::unique_ptr<TopLevelItem> treeItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyMappingEditor)
};
