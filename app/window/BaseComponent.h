#pragma once

#include "base/JuceHeader.h"

class MainComponent;
class LayoutBarWithBorder;
class FilesBrowsePanel;

// The main window's content: the main area on the left and the file browser
// panel on the right, with a bar between them to share the width.
class BaseComponent : public Component,
                      public DragAndDropContainer
{
public:
    BaseComponent();
    ~BaseComponent() override;

    MainComponent& getMainComponent() const noexcept { return *mainComponent; }
    FilesBrowsePanel& getFileBrowserPanel() const noexcept { return *fileBrowserPanel; }

    void resized() override;

private:
    StretchableLayoutManager layout;
    std::unique_ptr<MainComponent> mainComponent;
    std::unique_ptr<LayoutBarWithBorder> layoutBar;
    std::unique_ptr<FilesBrowsePanel> fileBrowserPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseComponent)
};
