#include "tools/BrowseFileTree.h"
#include "prefs/FileRowPainting.h"

// A folder or file of the tree; an open folder asks the scanner for its
// contents and gets its rows when they arrive.
class BrowseFileTree::Item : public TreeViewItem
{
public:
    Item (BrowseFileTree& t, const BrowseFolderScanner::Entry& e) : tree (t), entry (e) {}

    const File& getFile() const noexcept { return entry.file; }

    void fill (std::vector<BrowseFolderScanner::Entry>&& entries)
    {
        clearSubItems();

        for (auto& e : entries)
            addSubItem (new Item (tree, e));
    }

    // The open folder of this item or below it that shows `folder`.
    Item* findOpenFolder (const File& folder)
    {
        if (! isOpen())
            return nullptr;

        if (entry.file == folder)
            return this;

        for (int i = 0; i < getNumSubItems(); ++i)
            if (auto* sub = static_cast<Item*> (getSubItem (i)); sub->entry.isFolder)
                if (auto* found = sub->findOpenFolder (folder))
                    return found;

        return nullptr;
    }

    bool mightContainSubItems() override { return entry.isFolder; }
    String getUniqueName() const override { return entry.file.getFullPathName(); }
    int getItemHeight() const override { return 22; }
    var getDragSourceDescription() override { return tree.dragDescription; }
    String getAccessibilityName() override { return entry.file.getFileName(); }

    void itemOpennessChanged (bool isNowOpen) override
    {
        if (isNowOpen && entry.isFolder)
            tree.scanner.request (entry.file);
    }

    void paintItem (Graphics& g, int width, int height) override
    {
        if (sizeText.isEmpty() && ! entry.isFolder)
        {
            sizeText = File::descriptionOfSizeInBytes (entry.size);
            timeText = entry.modified.formatted ("%d %b '%y %H:%M");
        }

        drawFileRow (g, tree.getLookAndFeel(), width, height, entry.file.getFileName(), nullptr,
                     sizeText, timeText, entry.isFolder, isSelected(), &tree);
    }

    void itemClicked (const MouseEvent& e) override
    {
        const auto file = entry.file;
        tree.listeners.call ([&] (FileBrowserListener& l) { l.fileClicked (file, e); });
    }

    void itemDoubleClicked (const MouseEvent& e) override
    {
        TreeViewItem::itemDoubleClicked (e);
        const auto file = entry.file;
        tree.listeners.call ([&] (FileBrowserListener& l) { l.fileDoubleClicked (file); });
    }

    void itemSelectionChanged (bool) override
    {
        tree.listeners.call ([] (FileBrowserListener& l) { l.selectionChanged(); });
    }

private:
    BrowseFileTree& tree;
    const BrowseFolderScanner::Entry entry;
    String sizeText, timeText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
};

//==============================================================================
BrowseFileTree::BrowseFileTree (const FileFilter& filter)
    : scanner (&filter, [this] (BrowseFolderScanner::Listing&& l) { listed (std::move (l)); })
{
    setRootItemVisible (false);
}

BrowseFileTree::~BrowseFileTree()
{
    scanner.cancelAll();
    deleteRootItem();
}

void BrowseFileTree::setFolder (const File& newFolder)
{
    scanner.cancelAll();
    folder = newFolder;
    deleteRootItem();

    BrowseFolderScanner::Entry top;
    top.file = folder;
    top.isFolder = true;
    setRootItem (new Item (*this, top));
    getRootItem()->setOpen (true);
}

void BrowseFileTree::listed (BrowseFolderScanner::Listing&& listing)
{
    if (auto* root = static_cast<Item*> (getRootItem()))
        if (auto* item = root->findOpenFolder (listing.folder))
            item->fill (std::move (listing.entries));
}

File BrowseFileTree::getSelectedFile (int index) const
{
    if (auto* item = dynamic_cast<const Item*> (getSelectedItem (index)))
        return item->getFile();

    return {};
}
