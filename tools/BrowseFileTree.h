#pragma once

#include "base/JuceHeader.h"
#include "tools/BrowseFolderScanner.h"

// The file browser's tree of folders and files. A folder is read on the
// scanner's thread when it is shown or opened; its rows are made once the
// whole listing is in, and painted only while they are on the screen.
// Listeners hear of clicks and of selection changes (double-clicks open
// and close folders). Rows are dragged with the description set here.
class BrowseFileTree : public TreeView
{
public:
    explicit BrowseFileTree (const FileFilter& filter);
    ~BrowseFileTree() override;

    // Shows `folder` at the top of the tree and reads it.
    void setFolder (const File& folder);
    const File& getFolder() const noexcept { return folder; }
    // True while a folder shown or opened is still being read.
    bool isScanning() const { return scanner.isBusy(); }

    File getSelectedFile (int index) const;

    void setDragAndDropDescription (const String& description) { dragDescription = description; }
    const String& getDragAndDropDescription() const noexcept { return dragDescription; }

    void addListener (FileBrowserListener* l) { listeners.add (l); }
    void removeListener (FileBrowserListener* l) { listeners.remove (l); }

private:
    class Item;

    void listed (BrowseFolderScanner::Listing&& listing);

    BrowseFolderScanner scanner;
    File folder;
    String dragDescription;
    ListenerList<FileBrowserListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseFileTree)
};
