#include "app/window/BaseComponent.h"
#include "app/window/MainComponent.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "views/LayoutBarWithBorder.h"
#include "tools/FilesBrowsePanel.h"

BaseComponent::BaseComponent()
{
    mainComponent = std::make_unique<MainComponent>();
    addAndMakeVisible (mainComponent.get());

    layoutBar = std::make_unique<LayoutBarWithBorder> (&layout, 1, true);
    addAndMakeVisible (layoutBar.get());

    fileBrowserPanel = std::make_unique<FilesBrowsePanel>();
    addAndMakeVisible (fileBrowserPanel.get());

    layout.setItemLayout (0, 450, -1.0, -0.8);
    layout.setItemLayout (1, 4, 4, 4);
    layout.setItemLayout (2, 1, -0.8, -0.2);

    setSize (800, 600);
}

BaseComponent::~BaseComponent()
{
    mainComponent.reset();
    layoutBar.reset();
    fileBrowserPanel.reset();
}

void BaseComponent::resized()
{
    Component* components[] = { mainComponent.get(), layoutBar.get(), fileBrowserPanel.get() };
    layout.layOutComponents (components, 3, 0, 0, getWidth(), getHeight(), false, true);
}
