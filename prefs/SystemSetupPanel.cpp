#include "prefs/SystemSetupPanel.h"
#include "prefs/ColourBlockComponent.h"
#include "prefs/LinearbarSliderWithoutMouseWheel.h"
#include "prefs/VxLookAndFeel.h"
#include "base/Globals.h"
#include "base/SystemData.h"

using namespace PreferenceRows;

namespace
{
    const Row& rowAt (int row) { return getRows()[(size_t) row]; }

    constexpr int fbAutoLoopRow = 36, fbLoopTimesRow = 37;
    constexpr int transWhenReviewRow = 51, transFirstRow = 52;
}

SystemSetupPanel::SystemSetupPanel()
    : sliderLook (std::make_unique<LookAndFeel_V2>())
{
    typefaceNames = InterfaceTypeface::getInstalledTypefaceNames();
    typefaceNames.sort (true);

    for (int r = 0; r < numRows; ++r)
    {
        auto& row = rowAt (r);
        const int y = 5 + rowHeight * r;

        // An information line gives its text more room than a control.
        const int labelWidth = row.kind == Kind::info ? 260 : row.kind == Kind::note ? panelWidth - 30 : 360;
        auto* label = labels.add (new Label());
        label->setBounds (8, y, labelWidth, rowHeight);
        label->setMinimumHorizontalScale (0.5f);
        label->setJustificationType (row.kind == Kind::section ? Justification::centred
                                                               : Justification::centredLeft);
        addAndMakeVisible (label);

        auto* button = defaultButtons.add (new TextButton());
        button->setBounds (panelWidth - 65 - 22, y + 3, 65, 25);
        button->addListener (this);
        addChildComponent (button);
        button->setVisible (hasDefaultButton (r));

        Component* control = nullptr;

        switch (row.kind)
        {
            case Kind::section:
            case Kind::note:
                break;

            case Kind::slider:
            {
                auto* s = sliders.add (new LinearbarSliderWithoutMouseWheel());
                s->setLookAndFeel (sliderLook.get());
                s->setRange (row.minimum, row.maximum, row.interval);
                s->setTextValueSuffix (row.suffix);
                s->addListener (this);
                control = s;
                break;
            }

            case Kind::combo:
            {
                auto* c = comboBoxes.add (new ComboBox());
                c->addListener (this);

                // Items named in their own scripts (the languages) are drawn
                // in a typeface that has all of them.
                if (! row.translateItems && row.mapping != Mapping::typeface)
                    c->getProperties().set (VxLookAndFeel::itemsInOwnScripts, true);

                control = c;
                break;
            }

            case Kind::colour:
            {
                auto* c = colourBlocks.add (new ColourBlockComponent());
                c->addChangeListener (this);
                control = c;
                break;
            }

            case Kind::info:
                control = infoLabels.add (new Label());
                break;
        }

        controls.add (control);

        if (control != nullptr)
        {
            control->setBounds (8 + labelWidth, y + 3, row.kind == Kind::info ? panelWidth - labelWidth - 30 : 150, 25);
            addAndMakeVisible (control);
        }
    }

    setSize (panelWidth, getPanelHeight());
}

SystemSetupPanel::~SystemSetupPanel()
{
    for (auto* s : sliders)
        s->setLookAndFeel (nullptr);
}

Slider* SystemSetupPanel::getSlider (int row) const { return dynamic_cast<Slider*> (controls[row]); }
ComboBox* SystemSetupPanel::getComboBox (int row) const { return dynamic_cast<ComboBox*> (controls[row]); }
ColourBlockComponent* SystemSetupPanel::getColourBlock (int row) const { return dynamic_cast<ColourBlockComponent*> (controls[row]); }

Label* SystemSetupPanel::getInfoLabel (int row) const
{
    return isPositiveAndBelow (row, numRows) && rowAt (row).kind == Kind::info ? dynamic_cast<Label*> (controls[row]) : nullptr;
}

int SystemSetupPanel::rowOf (Component* c) const
{
    const int index = controls.indexOf (c);
    return index >= 0 ? index : defaultButtons.indexOf (dynamic_cast<TextButton*> (c));
}

//==============================================================================
void SystemSetupPanel::refreshLabels()
{
    for (int r = 0; r < numRows; ++r)
    {
        auto& row = rowAt (r);
        auto& label = *labels.getUnchecked (r);
        label.setText (TRANS (row.label), dontSendNotification);
        label.setFont (row.kind == Kind::section ? InterfaceTypeface::getFont (19.0f).boldened()
                       : row.kind == Kind::note  ? InterfaceTypeface::getFont (13.0f).italicised()
                                                 : InterfaceTypeface::getDefaultFont());
        defaultButtons.getUnchecked (r)->setButtonText (TRANS ("Default"));

        if (auto* box = getComboBox (r))
        {
            const int selected = box->getSelectedId();
            const auto text = box->getText();
            box->clear (dontSendNotification);

            if (row.mapping == Mapping::typeface)
            {
                for (int i = 0; i < typefaceNames.size(); ++i)
                    box->addItem (typefaceNames[i], i + 1);
            }
            else
            {
                for (auto& item : row.items)
                    box->addItem (row.translateItems ? TRANS (item.text) : String::fromUTF8 (item.text), item.id);
            }

            if (selected != 0)
                box->setSelectedId (selected, dontSendNotification);
            else
                box->setText (text, dontSendNotification);

            // The box chose its text's font for the text in the language
            // before: choose again for the new one.
            box->resized();
        }
    }
}

void SystemSetupPanel::refreshAll()
{
    if (systemData == nullptr)
        return;

    for (int r = 0; r < numRows; ++r)
    {
        auto& row = rowAt (r);

        if (auto* s = getSlider (r))
        {
            s->setValue (getSliderValue (row, *systemData), dontSendNotification);
        }
        else if (auto* box = getComboBox (r))
        {
            const int id = getComboId (row, *systemData, typefaceNames);

            if (id != 0)
                box->setSelectedId (id, dontSendNotification);
            else if (row.mapping == Mapping::typeface)
                // A typeface that is not installed here selects nothing; its
                // name still tells the learner what is stored.
                box->setText (fontOf (row, *systemData).getTypefaceName(), dontSendNotification);
            else
                box->setSelectedId (0, dontSendNotification);
        }
        else if (auto* block = getColourBlock (r))
        {
            block->colour = getColour (row, *systemData);
            block->repaint();
        }
        else if (auto* info = getInfoLabel (r))
        {
            // (Only the last split's level is shown this way.)
            info->setText (systemData->autoSplitLastLevel.isNotEmpty() ? systemData->autoSplitLastLevel
                                                                       : TRANS ("Not measured yet"),
                           dontSendNotification);
        }
    }

    updateDependentRows();
}

void SystemSetupPanel::updateDependentRows()
{
    const bool loop = systemData != nullptr && systemData->fbAutoLoop;
    const bool translate = systemData != nullptr && systemData->transWhenReview;

    controls[fbLoopTimesRow]->setEnabled (loop);
    defaultButtons.getUnchecked (fbLoopTimesRow)->setEnabled (loop);
    controls[transFirstRow]->setEnabled (translate);
    defaultButtons.getUnchecked (transFirstRow)->setEnabled (translate);

    // The level of silence is the split's only in the "Fixed level" mode.
    static const int levelRow = findRow ("AutoSplitIntervalMinLevel");
    const bool fixedLevel = systemData != nullptr && systemData->autoSplitMode == 2;
    controls[levelRow]->setEnabled (fixedLevel);
    defaultButtons.getUnchecked (levelRow)->setEnabled (fixedLevel);
}

//==============================================================================
void SystemSetupPanel::edited (int row)
{
    if (row == fbAutoLoopRow || row == transWhenReviewRow || String (rowAt (row).key) == "AutoSplitMode")
        updateDependentRows();

    if (onOtherEdit != nullptr)
        onOtherEdit();

    if (rowAt (row).changesLook)
        sendChangeMessage();
}

void SystemSetupPanel::sliderValueChanged (Slider* s)
{
    const int row = rowOf (s);

    if (row < 0 || systemData == nullptr)
        return;

    storeSliderValue (rowAt (row), s->getValue(), *systemData);
    edited (row);
}

void SystemSetupPanel::comboBoxChanged (ComboBox* box)
{
    const int row = rowOf (box);

    // (A typed-in text or a cleared box selects no item: nothing to store.)
    if (row < 0 || systemData == nullptr || box->getSelectedId() == 0)
        return;

    storeComboId (rowAt (row), box->getSelectedId(), *systemData, typefaceNames);
    edited (row);
}

void SystemSetupPanel::changeListenerCallback (ChangeBroadcaster* source)
{
    auto* block = dynamic_cast<ColourBlockComponent*> (source);
    const int row = block != nullptr ? rowOf (block) : -1;

    if (row < 0 || systemData == nullptr)
        return;

    storeColour (rowAt (row), block->colour, *systemData);
    edited (row);
}

void SystemSetupPanel::buttonClicked (Button* button)
{
    const int row = rowOf (button);

    if (row < 0 || systemData == nullptr)
        return;

    auto& r = rowAt (row);

    if (r.mapping == Mapping::typeface)
        resetTextFont (row);
    else if (auto* s = getSlider (row))
        s->setValue (getDefaultSliderValue (r, *systemData), sendNotificationSync);
    else if (auto* box = getComboBox (row))
        box->setSelectedId (getDefaultComboId (r, *systemData), sendNotificationSync);
    else if (auto* block = getColourBlock (row))
    {
        block->colour = getDefaultColour (r, *systemData);
        block->repaint();
        storeColour (r, block->colour, *systemData);
        edited (row);
    }
}

// The typeface row's "Default": typeface, style and size together.
void SystemSetupPanel::resetTextFont (int typefaceRow)
{
    auto& row = rowAt (typefaceRow);
    fontOf (row, *systemData) = systemData->getDefaultTextFont (row.key);
    systemData->setSettingText (String (row.key) + "Style", "0");

    // The style and size rows follow the typeface row.
    for (int r = typefaceRow; r <= typefaceRow + 2; ++r)
    {
        if (auto* s = getSlider (r))
            s->setValue (getSliderValue (rowAt (r), *systemData), dontSendNotification);
        else if (auto* box = getComboBox (r))
            box->setSelectedId (getComboId (rowAt (r), *systemData, typefaceNames), dontSendNotification);
    }

    if (getComboBox (typefaceRow)->getSelectedId() == 0)
        getComboBox (typefaceRow)->setText (fontOf (row, *systemData).getTypefaceName(), dontSendNotification);

    edited (typefaceRow);
}
