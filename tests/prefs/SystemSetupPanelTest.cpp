#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "views/ViewTestSupport.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "prefs/PreferenceRows.h"
#include "prefs/SystemSetupModule.h"
#include "prefs/SystemSetupPanel.h"
#include "prefs/VxLookAndFeel.h"

using PreferenceRows::findRow;

// A stored typeface that is not installed here selects no item but keeps
// its name; changing the size keeps that face. Choosing an installed face
// and the row's "Default" rebuild the font from there.
TEST (SystemSetupPanel, AStoredTypefaceThatIsNotInstalledIsKept)
{
    ScopedServices services;
    const String absent ("Microsoft YaHei");

    if (InterfaceTypeface::getInstalledTypefaceNames().contains (absent))
        GTEST_SKIP() << absent << " is installed here";

    systemData->foreignFont = Font (absent, 24.0f, Font::plain);
    systemData->foreignFontStyle = 3;
    SystemSetupModule module;
    auto& panel = module.getPanel();
    auto& typeface = *panel.getComboBox (findRow ("ForeignFont"));
    auto& style = *panel.getComboBox (findRow ("ForeignFontStyle"));
    auto& size = *panel.getSlider (findRow ("ForeignFont") + 2);

    EXPECT_EQ (typeface.getSelectedId(), 0);
    EXPECT_EQ (typeface.getText(), absent);
    EXPECT_EQ (size.getValue(), 24.0);
    EXPECT_EQ (style.getSelectedId(), 4);

    size.setValue (30.0, sendNotificationSync);
    EXPECT_EQ (systemData->foreignFont.getTypefaceName(), absent);
    EXPECT_EQ (systemData->foreignFont.getHeight(), 30.0f);

    const auto& names = panel.getTypefaceNames();
    ASSERT_FALSE (names.isEmpty());
    EXPECT_TRUE (std::is_sorted (names.begin(), names.end(),
                                 [] (const String& a, const String& b) { return a.compareIgnoreCase (b) < 0; }));
    typeface.setSelectedId (names.size(), sendNotificationSync);
    EXPECT_EQ (systemData->foreignFont.getTypefaceName(), names[names.size() - 1]);
    EXPECT_EQ (systemData->foreignFont.getHeight(), 30.0f);

    // The font row's "Default": typeface, style and size together.
    panel.buttonClicked (&panel.getDefaultButton (findRow ("ForeignFont")));
    const auto defaultFont = SystemData::getDefaultTextFont ("ForeignFont");
    EXPECT_EQ (systemData->foreignFont.getTypefaceName(), defaultFont.getTypefaceName());
    EXPECT_EQ (systemData->foreignFont.getHeight(), 22.0f);
    EXPECT_EQ (systemData->foreignFontStyle, 0);
    EXPECT_EQ (typeface.getText(), defaultFont.getTypefaceName());
    EXPECT_EQ (style.getSelectedId(), 1);
    EXPECT_EQ (size.getValue(), 22.0);
}

// "Loop times" follows "Whether play loop the selected file", "Review
// order" follows "Must be translation when review": with "No" the control
// and its "Default" are disabled. The auto split's level is used only in
// the "Fixed level" mode.
TEST (SystemSetupPanel, DependentRowsFollowTheirSwitch)
{
    ScopedServices services;
    SystemSetupModule module;
    auto& panel = module.getPanel();

    struct Case { const char* switchKey; const char* dependentKey; int enablingId; };

    for (auto& c : { Case { "FbAutoLoop", "FbLoopTimes", 1 }, Case { "TransWhenReview", "TransFirst", 1 },
                     Case { "AutoSplitMode", "AutoSplitIntervalMinLevel", 2 } })
    {
        SCOPED_TRACE (c.switchKey);
        auto& box = *panel.getComboBox (findRow (c.switchKey));
        const int dependent = findRow (c.dependentKey);

        for (int id : { 3, 2, 1, 2 })
        {
            if (box.indexOfItemId (id) < 0)
                continue;

            box.setSelectedId (id, sendNotificationSync);
            EXPECT_EQ (panel.getControl (dependent)->isEnabled(), id == c.enablingId);
            EXPECT_EQ (panel.getDefaultButton (dependent).isEnabled(), id == c.enablingId);
        }
    }

    // These rows only mark the window changed; they send no message.
    EXPECT_TRUE (module.hasChanges());
}

// The auto split's line shows what the last split measured, read-only.
TEST (SystemSetupPanel, ShowsTheLevelTheLastSplitMeasured)
{
    ScopedServices services;
    SystemSetupModule module;
    auto& panel = module.getPanel();
    const int row = findRow ("AutoSplitLastLevel");
    auto* line = panel.getInfoLabel (row);
    ASSERT_NE (line, nullptr);
    EXPECT_FALSE (line->isEditable());
    EXPECT_FALSE (panel.getDefaultButton (row).isVisible());

    panel.refreshAll();
    EXPECT_EQ (line->getText(), "Not measured yet");

    systemData->rememberAutoSplitLevel ("Noise floor -47 dB, threshold -41 dB (Automatic)");
    panel.refreshAll();
    EXPECT_EQ (line->getText(), "Noise floor -47 dB, threshold -41 dB (Automatic)");
    EXPECT_LE (line->getFont().getStringWidthFloat (line->getText()) * 0.7f, (float) line->getWidth());
}

// The wheel over a slider scrolls the list and leaves the value alone.
TEST (SystemSetupPanel, TheWheelOverASliderScrollsTheList)
{
    ScopedServices services;
    SystemSetupModule module;
    auto& slider = *module.getPanel().getSlider (findRow ("PageWidth"));
    const double before = slider.getValue();
    ASSERT_EQ (module.getViewport().getViewPositionY(), 0);

    MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    slider.mouseWheelMove (makeMouseEvent (slider, { 20, 10 }, { 20, 10 }, ModifierKeys()), wheel);

    EXPECT_EQ (slider.getValue(), before);
    EXPECT_GT (module.getViewport().getViewPositionY(), 0);
}
