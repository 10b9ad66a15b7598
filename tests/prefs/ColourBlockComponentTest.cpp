#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "views/ViewTestSupport.h"
#include "prefs/ColourBlockComponent.h"
#include "prefs/ColourSelectorWithPreset.h"

// A block deleted while its selector is still open (the preferences window
// going with a call-out box open): the selector's later changes must not
// call back into it.
TEST (ColourBlockComponent, ABlockThatGoesFirstLeavesItsSelector)
{
    ScriptedResponder boxes;
    auto block = std::make_unique<ColourBlockComponent>();
    block->colour = Colours::green;
    block->mouseUp (makeMouseEvent (*block, { 5, 5 }, { 5, 5 }));

    Component::SafePointer<ColourSelectorWithPreset> selector (block->getSelector());
    ASSERT_NE (selector, nullptr);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, Dialogs::Kind::callOut);
    EXPECT_EQ (boxes.requests[0].content, selector.getComponent());
    EXPECT_EQ (selector->getCurrentColour(), Colours::green);

    block.reset();
    ASSERT_NE (selector, nullptr);
    selector->setCurrentColour (Colours::red);
    runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_EQ (selector->getCurrentColour(), Colours::red);

    if (auto* box = selector != nullptr ? selector->findParentComponentOfClass<CallOutBox>() : nullptr)
        box->dismiss();

    EXPECT_TRUE (runMessageLoopUntil ([&] { return selector == nullptr; }, 3000));
}

// A click on a preset swatch picks its colour at once: it reaches the
// selector itself (the framework's swatch would open a menu instead).
TEST (ColourSelectorWithPreset, AClickOnASwatchPicksItsColour)
{
    ScopedServices services;
    ColourSelectorWithPreset selector;
    selector.setSize (400, 380);
    selector.setVisible (true);
    selector.setCurrentColour (Colour (0xff123456));

    for (int index : { 2, 0, 23, 9 })
    {
        const auto bounds = selector.getSwatchBounds (index);
        ASSERT_FALSE (bounds.isEmpty()) << index;
        const auto centre = bounds.getCentre();

        EXPECT_EQ (selector.getComponentAt (centre), &selector) << index;
        EXPECT_EQ (selector.getSwatchAt (centre), index);

        selector.mouseDown (makeMouseEvent (selector, centre.toFloat(), centre.toFloat()));
        EXPECT_EQ (selector.getCurrentColour(), ColourSelectorWithPreset::getPresets()[index]) << index;
    }

    // Outside the swatches nothing changes.
    const auto before = selector.getCurrentColour();
    selector.mouseDown (makeMouseEvent (selector, { 2.0f, 2.0f }, { 2.0f, 2.0f }));
    EXPECT_EQ (selector.getCurrentColour(), before);
}
