#include "prefs/KeyMappingEditor.h"
#include "base/Dialogs.h"
#include "base/ShortcutText.h"
#include "prefs/VxLookAndFeel.h"

namespace
{
    Colour textColourOf (const Component& c)
    {
        return c.findColour (KeyMappingEditorComponent::textColourId, true);
    }

    // The modal key entry window, through the dialog seam: a test's responder
    // gets the window itself and may press keys on it.
    int runKeyEntryWindow (KeyMappingEditor::ChangeKeyButton::KeyEntryWindow& window)
    {
        if (auto* responder = Dialogs::getResponder())
        {
            Dialogs::Request request;
            request.kind = Dialogs::Kind::modalDialog;
            request.title = window.getName();
            request.text = window.getMessage();
            request.content = &window;
            return responder->answer (request);
        }

        return window.runModalLoop();
    }

    // The plus in a circle of the "add" button, in a 100 x 100 square.
    Path makeAddShape()
    {
        Path p;
        p.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
        p.addRectangle (22.0f, 43.0f, 56.0f, 14.0f);
        p.addRectangle (43.0f, 22.0f, 14.0f, 21.0f);
        p.addRectangle (43.0f, 57.0f, 14.0f, 21.0f);
        p.setUsingNonZeroWinding (false);
        return p;
    }

    String translatedCommandName (ApplicationCommandManager& manager, CommandID id)
    {
        return TRANS (manager.getNameOfCommand (id));
    }
}

//==============================================================================
KeyMappingEditor::ChangeKeyButton::ChangeKeyButton (KeyMappingEditor& kme, CommandID command, const String& keyName,
                                                    int keyIndex)
    : Button (keyName),
      owner (kme),
      commandID (command),
      keyNum (keyIndex)
{
    setWantsKeyboardFocus (false);
    setTriggeredOnMouseDown (keyNum >= 0);
    setTooltip (keyIndex < 0 ? TRANS ("Adds a new key-mapping") : TRANS ("Click to change this key-mapping"));
}

KeyMappingEditor::ChangeKeyButton::~ChangeKeyButton() = default;

void KeyMappingEditor::ChangeKeyButton::paintButton (Graphics& g, bool isOver, bool isDown)
{
    const auto c = textColourOf (owner);
    const int width = getWidth(), height = getHeight();

    if (keyNum >= 0)
    {
        if (isEnabled())
        {
            g.setColour (Colour (0xffd3d3d3).withAlpha (isDown ? 0.3f : (isOver ? 0.15f : 0.08f)));
            g.fillRect (getLocalBounds());

            g.setOpacity (0.1f);
            LookAndFeel_V2::drawBevel (g, 0, 0, width, height, 1, Colours::white, Colours::black);
        }

        g.setColour (isEnabled() ? Colours::black : Colour (0xff808080));
        g.setFont (InterfaceTypeface::getFont (16.0f));
        g.drawFittedText (getName(), 3, 0, width - 6, height, Justification::centred, 1);
    }
    else
    {
        static const Path shape = makeAddShape();
        g.setColour (c.withAlpha (isDown ? 0.7f : (isOver ? 0.5f : 0.3f)));
        g.fillPath (shape, shape.getTransformToScaleToFit (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f, true));
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (c.withAlpha (0.4f));
        g.drawRect (0, 0, width, height);
    }
}

void KeyMappingEditor::ChangeKeyButton::clicked()
{
    if (keyNum < 0)
    {
        assignNewKey();
        return;
    }

    PopupMenu menu;
    menu.addItem (1, TRANS ("Change this key-mapping"));
    menu.addSeparator();
    menu.addItem (2, TRANS ("Remove this key-mapping"));

    // Either choice rebuilds the tree, and with it this button: nothing of
    // it is used afterwards.
    Component::SafePointer<ChangeKeyButton> self (this);
    const int choice = Dialogs::showMenu (menu);

    if (self == nullptr)
        return;

    if (choice == 1)
        assignNewKey();
    else if (choice == 2)
        owner.getMappings().removeKeyPress (commandID, keyNum);
}

void KeyMappingEditor::ChangeKeyButton::fitToContent (int rowHeight)
{
    if (keyNum < 0)
        setSize (rowHeight, rowHeight);
    else
        setSize (keyButtonWidth, keyButtonHeight);
}

void KeyMappingEditor::ChangeKeyButton::assignNewKey()
{
    Component::SafePointer<ChangeKeyButton> self (this);
    KeyEntryWindow window (owner);
    const int result = runKeyEntryWindow (window);

    if (self == nullptr || result == 0)
        return;

    window.setVisible (false);
    setNewKey (window.lastPress, false);
}

void KeyMappingEditor::ChangeKeyButton::setNewKey (const KeyPress& newKey, bool dontAskUser)
{
    if (! newKey.isValid())
        return;

    auto& mappings = owner.getMappings();
    const auto previousCommand = mappings.findCommandForKeyPress (newKey);

    if (previousCommand == commandID)
        return; // already this command's key

    if (previousCommand != 0 && ! dontAskUser)
    {
        // The question is modal: the owner and this button live on meanwhile
        // unless the mappings change under it, which only this code does.
        Component::SafePointer<ChangeKeyButton> self (this);
        const bool reassign = Dialogs::askToDestroy (
            MessageBoxIconType::WarningIcon, TRANS ("Change key-mapping"),
            TRANS ("This key is already assigned to the command \"CMDN\"")
                    .replace ("CMDN", translatedCommandName (owner.getCommandManager(), previousCommand))
                + "\n\n" + TRANS ("Do you want to re-assign it to this new command instead?"),
            TRANS ("Re-assign"), TRANS ("Cancel"));

        if (self == nullptr || ! reassign)
            return;
    }

    // (Copies: removing key presses rebuilds the tree, which deletes this button.)
    auto& set = mappings;
    const auto command = commandID;
    const int index = keyNum;

    set.removeKeyPress (newKey);

    if (index >= 0)
        set.removeKeyPress (command, index);

    set.addKeyPress (command, newKey, index);
}

//==============================================================================
KeyMappingEditor::ChangeKeyButton::KeyEntryWindow::KeyEntryWindow (KeyMappingEditor& kme)
    : AlertWindow (TRANS ("New key-mapping"), TRANS ("Please press a key combination now..."),
                   MessageBoxIconType::NoIcon),
      owner (kme)
{
    addButton (TRANS ("OK"), 1);
    addButton (TRANS ("Cancel"), 0);

    // Return and Escape are keys to assign here, not the buttons' shortcuts.
    for (auto* child : getChildren())
        child->setWantsKeyboardFocus (false);

    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    message = TRANS ("Please press a key combination now...");
}

KeyMappingEditor::ChangeKeyButton::KeyEntryWindow::~KeyEntryWindow() = default;

bool KeyMappingEditor::ChangeKeyButton::KeyEntryWindow::keyPressed (const KeyPress& key)
{
    lastPress = key;
    String text (TRANS ("Key") + ": " + owner.getDescriptionForKeyPress (key));

    const auto previousCommand = owner.getMappings().findCommandForKeyPress (key);

    if (previousCommand != 0)
        text << "\n\n("
                << TRANS ("Currently assigned to \"CMDN\"")
                       .replace ("CMDN", translatedCommandName (owner.getCommandManager(), previousCommand))
                << ')';

    message = text;
    setMessage (text);
    return true;
}

bool KeyMappingEditor::ChangeKeyButton::KeyEntryWindow::keyStateChanged (bool)
{
    return true;
}

//==============================================================================
KeyMappingEditor::ItemComponent::ItemComponent (KeyMappingEditor& kme, CommandID command)
    : owner (kme),
      commandID (command)
{
    setInterceptsMouseClicks (false, true);

    const bool isReadOnly = owner.isCommandReadOnly (commandID);
    const auto keyPresses = owner.getMappings().getKeyPressesAssignedToCommand (commandID);

    for (int i = 0; i < jmin ((int) maxNumAssignments, keyPresses.size()); ++i)
        addKeyPressButton (owner.getDescriptionForKeyPress (keyPresses.getReference (i)), i, isReadOnly);

    addKeyPressButton ("Change Key Mapping", -1, isReadOnly);
}

void KeyMappingEditor::ItemComponent::addKeyPressButton (const String& description, int index, bool isReadOnly)
{
    auto* b = keyChangeButtons.add (new ChangeKeyButton (owner, commandID, description, index));
    b->setEnabled (! isReadOnly);
    b->setVisible (keyChangeButtons.size() <= (int) maxNumAssignments);
    addChildComponent (b);
}

void KeyMappingEditor::ItemComponent::paint (Graphics& g)
{
    g.setFont (InterfaceTypeface::getFont (16.0f));
    g.setColour (textColourOf (owner));

    const int firstButtonX = keyChangeButtons.isEmpty() ? getWidth() : keyChangeButtons.getFirst()->getX();
    g.drawFittedText (translatedCommandName (owner.getCommandManager(), commandID), 4, 0,
                      jmax (40, firstButtonX - 5 - 4), getHeight(), Justification::centredLeft, 1);
}

void KeyMappingEditor::ItemComponent::resized()
{
    int x = getWidth() - 4;

    for (int i = keyChangeButtons.size(); --i >= 0;)
    {
        auto* b = keyChangeButtons.getUnchecked (i);
        b->fitToContent (getHeight() - 2);
        b->setTopRightPosition (x, 1);
        x = b->getX() - 5;
    }
}

//==============================================================================
class KeyMappingEditor::MappingItem : public TreeViewItem
{
public:
    MappingItem (KeyMappingEditor& kme, CommandID command) : owner (kme), commandID (command) {}

    String getUniqueName() const override { return String ((int) commandID) + "_id"; }
    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override { return mappingRowHeight; }
    std::unique_ptr<Component> createItemComponent() override { return std::make_unique<ItemComponent> (owner, commandID); }
    String getAccessibilityName() override { return translatedCommandName (owner.getCommandManager(), commandID); }

private:
    KeyMappingEditor& owner;
    const CommandID commandID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingItem)
};

//==============================================================================
class KeyMappingEditor::CategoryItem : public TreeViewItem
{
public:
    CategoryItem (KeyMappingEditor& kme, const String& name) : owner (kme), categoryName (name) {}

    String getUniqueName() const override { return categoryName + "_cat"; }
    bool mightContainSubItems() override { return true; }
    int getItemHeight() const override { return categoryRowHeight; }
    String getAccessibilityName() override { return TRANS (categoryName); }

    void paintItem (Graphics& g, int width, int height) override
    {
        g.setFont (InterfaceTypeface::getFont ((float) height * 0.6f).boldened());
        g.setColour (textColourOf (owner));
        g.drawText (TRANS (categoryName), 2, 0, width - 2, height, Justification::centredLeft, true);
    }

    void itemOpennessChanged (bool isNowOpen) override
    {
        if (! isNowOpen)
        {
            clearSubItems();
            return;
        }

        if (getNumSubItems() == 0)
            for (auto command : owner.getCommandManager().getCommandsInCategory (categoryName))
                if (owner.shouldCommandBeIncluded (command))
                    addSubItem (new MappingItem (owner, command));
    }

private:
    KeyMappingEditor& owner;
    const String categoryName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryItem)
};

//==============================================================================
class KeyMappingEditor::TopLevelItem : public TreeViewItem,
                                       public Button::Listener,
                                       public ChangeListener
{
public:
    explicit TopLevelItem (KeyMappingEditor& kme) : owner (kme)
    {
        setLinesDrawnForSubItems (false);
        owner.getMappings().addChangeListener (this);
    }

    ~TopLevelItem() override { owner.getMappings().removeChangeListener (this); }

    bool mightContainSubItems() override { return true; }
    String getUniqueName() const override { return "keys"; }
    int getItemHeight() const override { return 20; }

    void changeListenerCallback (ChangeBroadcaster*) override
    {
        const OpennessRestorer opennessRestorer (*this);
        clearSubItems();

        for (auto& category : owner.getCommandManager().getCommandCategories())
        {
            int count = 0;

            for (auto command : owner.getCommandManager().getCommandsInCategory (category))
                if (owner.shouldCommandBeIncluded (command))
                    ++count;

            if (count > 0)
                addSubItem (new CategoryItem (owner, category));
        }
    }

    void buttonClicked (Button*) override { owner.askToResetToDefaults(); }

private:
    KeyMappingEditor& owner;

    JUCE_DECLARE_NON_COPYABLE (TopLevelItem)
};

//==============================================================================
KeyMappingEditor::KeyMappingEditor (KeyPressMappingSet& mappingSet)
    : mappings (mappingSet),
      resetButton (TRANS ("reset to defaults"))
{
    treeItem = std::make_unique<TopLevelItem> (*this);

    addAndMakeVisible (resetButton);
    resetButton.addListener (treeItem.get());

    separator.setFill (Colour (0xff808080).withAlpha (0.6f));
    addAndMakeVisible (separator);

    addAndMakeVisible (tree);
    tree.setTitle ("Key Mappings");
    tree.setColour (TreeView::backgroundColourId, findColour (KeyMappingEditorComponent::backgroundColourId));
    tree.setRootItemVisible (false);
    tree.setDefaultOpenness (true);
    tree.setRootItem (treeItem.get());
    tree.setIndentSize (12);
    if (auto* viewport = tree.getViewport())
        viewport->setScrollBarThickness (11);

    // Filled now too, so that the editor shows its commands before it has a parent.
    treeItem->changeListenerCallback (nullptr);
}

KeyMappingEditor::~KeyMappingEditor()
{
    resetButton.removeListener (treeItem.get());
    tree.setRootItem (nullptr);
}

bool KeyMappingEditor::shouldCommandBeIncluded (CommandID commandID)
{
    auto* info = mappings.getCommandManager().getCommandForID (commandID);
    return info != nullptr && (info->flags & ApplicationCommandInfo::hiddenFromKeyEditor) == 0;
}

bool KeyMappingEditor::isCommandReadOnly (CommandID commandID)
{
    auto* info = mappings.getCommandManager().getCommandForID (commandID);
    return info != nullptr && (info->flags & ApplicationCommandInfo::readOnlyInKeyEditor) != 0;
}

String KeyMappingEditor::getDescriptionForKeyPress (const KeyPress& key)
{
    return ShortcutText::describe (key);
}

void KeyMappingEditor::askToResetToDefaults()
{
    Component::SafePointer<KeyMappingEditor> self (this);

    if (Dialogs::askToDestroy (MessageBoxIconType::QuestionIcon, TRANS ("Reset to defaults"),
                               TRANS ("Are you sure you want to reset all the key-mappings to their default state?"),
                               TRANS ("Reset"))
        && self != nullptr)
        mappings.resetToDefaultMappings();
}

KeyMappingEditor::ItemComponent* KeyMappingEditor::findItemComponent (CommandID commandID) const
{
    auto* info = mappings.getCommandManager().getCommandForID (commandID);

    if (info == nullptr)
        return nullptr;

    if (auto* item = tree.findItemFromIdentifierString ("/keys/" + info->categoryName + "_cat/" + String ((int) commandID) + "_id"))
        if (auto* shown = tree.getItemComponent (item)) // (the tree's own row, which holds ours)
            for (auto* child : shown->getChildren())
                if (auto* row = dynamic_cast<ItemComponent*> (child))
                    return row;

    return nullptr;
}

void KeyMappingEditor::parentHierarchyChanged()
{
    treeItem->changeListenerCallback (nullptr);
}

void KeyMappingEditor::resized()
{
    resetButton.changeWidthToFitText (25);
    resetButton.setTopLeftPosition (getWidth() - resetButton.getWidth() - 10, getHeight() - 30);

    tree.setBounds (0, 0, getWidth(), getHeight() - 37);

    separator.setRectangle (Rectangle<float> (1.0f, (float) tree.getBottom() + 2.0f, (float) getWidth() - 2.0f, 1.0f));
}
