#include "tools/CourseManagerPanel.h"
#include "tools/SimpleListenComponent.h"
#include "tools/AnkiExportDialog.h"
#include "base/Dialogs.h"
#include "prefs/VxLookAndFeel.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseFiles.h"

namespace
{
    const Colour lineGrey (0xff808080);
}

// The column titles in the interface's typeface, so that Chinese titles show.
class CourseManagerPanel::HeaderLook : public LookAndFeel_V3
{
public:
    void drawTableHeaderColumn (Graphics& g, TableHeaderComponent& header, const String& columnName, int,
                                int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags) override
    {
        const auto highlight = header.findColour (TableHeaderComponent::highlightColourId);

        if (isMouseDown)
            g.fillAll (highlight);
        else if (isMouseOver)
            g.fillAll (highlight.withMultipliedAlpha (0.625f));

        Rectangle<int> area (width, height);
        area.reduce (4, 0);

        if ((columnFlags & (TableHeaderComponent::sortedForwards | TableHeaderComponent::sortedBackwards)) != 0)
        {
            Path arrow;
            arrow.addTriangle (0.0f, 0.0f, 0.5f, (columnFlags & TableHeaderComponent::sortedForwards) != 0 ? -0.8f : 0.8f, 1.0f, 0.0f);
            g.setColour (Colour (0x99000000));
            g.fillPath (arrow, arrow.getTransformToScaleToFit (area.removeFromRight (height / 2).reduced (2).toFloat(), true));
        }

        g.setColour (header.findColour (TableHeaderComponent::textColourId));
        // A name too long for its column goes on two lines, not cut short.
        g.setFont (InterfaceTypeface::getFont (15.0f).boldened());
        g.drawFittedText (columnName, area, Justification::centredLeft, 2, 0.9f);
    }
};

String CourseManagerPanel::getOpenCourseName()
{
    const auto waveform = CourseFiles::getTempCourseFile (TempCourseFileKind::waveform);
    return waveform.existsAsFile() ? waveform.getFileNameWithoutExtension() : String();
}

CourseManagerPanel::CourseManagerPanel (const String& openCourseName, Time today)
    : openCourse (openCourseName)
{
    summaryLabel = std::make_unique<Label>();
    summaryLabel->setFont (InterfaceTypeface::getFont (19.0f));
    addAndMakeVisible (*summaryLabel);

    table.setModel (this);
    table.setColour (ListBox::backgroundColourId, Colour (0xffd3d3d3).brighter (0.35f));
    table.setRowHeight (25);
    table.getViewport()->setScrollBarThickness (15);
    addAndMakeVisible (table);

    AudioFormatManager localFormats;

    if (formatManager == nullptr)
        localFormats.registerBasicFormats();

    data.load (SystemData::getCourseFolder(), SystemData::getMobileFolder(), today,
               formatManager != nullptr ? *formatManager : localFormats);

    auto& header = table.getHeader();
    headerLook = std::make_unique<HeaderLook>();
    header.setLookAndFeel (headerLook.get());
    table.setHeaderHeight (38);

    const struct { int id; const char* title; int width; } columns[] = {
        { 1, "ID", 40 }, { 2, "Title", 131 }, { 3, "Learn date", 100 }, { 4, "Next review date", 100 },
        { 5, "Total sentences", 72 }, { 6, "Unfamiliar sentences", 72 }, { 7, "Length (O)", 90 }, { 9, "Length (M)", 90 }
    };

    for (auto& c : columns)
        header.addColumn (TRANS (c.title), c.id, c.width, 30, -1, TableHeaderComponent::defaultFlags);

    // The newest courses first; the header shows no arrow for it.
    data.sortBy (3, false);
    table.updateContent();

    separator.setFill (lineGrey.withAlpha (0.5f));
    addAndMakeVisible (separator);

    const struct { const char* text; const char* tip; } buttonTexts[] = {
        { "OK", "Close this window" },
        { "Note", "View notes of the selected" },
        { "Listen", "Listen audio of the selected" },
        { "Retell", "Listen retell of the selected" },
        { "Delete", "Delete of the selected" },
        { "Delete all finished", "Delete all finished courses" },
        { "Anki", "Export the selected as an Anki deck" }
    };

    for (auto& b : buttonTexts)
    {
        auto* button = buttons.add (new TextButton (TRANS (b.text), TRANS (b.tip)));
        button->setSize (60, 25);
        button->setEnabled (false);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    buttons[okButton]->setEnabled (true);
    buttons[deleteFinishedButton]->setEnabled (hasDeletableFinishedCourses());

    summaryLabel->setText (data.getSummaryText(), dontSendNotification);
    summaryLabel->setJustificationType (Justification::centredRight);

    setSize (716, 680);
}

CourseManagerPanel::~CourseManagerPanel()
{
    table.getHeader().setLookAndFeel (nullptr);
    table.setModel (nullptr);
}

//==============================================================================
int CourseManagerPanel::getNumRows()
{
    return data.getNumRows();
}

bool CourseManagerPanel::isOpenCourse (int row) const
{
    return openCourse.isNotEmpty() && data.getCourseBaseName (row) == openCourse;
}

bool CourseManagerPanel::hasDeletableFinishedCourses() const
{
    for (int row = 0; row < data.getNumRows(); ++row)
        if (data.isFinished (row) && ! isOpenCourse (row))
            return true;

    return false;
}

String CourseManagerPanel::getCellDisplayText (int row, int columnId) const
{
    if (columnId == 1)
        return String (row + 1);

    if (columnId == 4)
    {
        if (data.isFinished (row))
            return TRANS ("Finished");

        if (isOpenCourse (row))
            return TRANS ("Unknown");
    }

    const auto text = data.getCellText (row, columnId);
    return columnId == 9 && text == "Non-exist" ? TRANS ("Non-exist") : text;
}

Colour CourseManagerPanel::getRowTextColour (int row) const
{
    if (data.isFinished (row))
        return Colour (0xffff0000);

    if (data.isDueToday (row))
        return Colour (0xff0000ff);

    return Colour (0xff000000);
}

void CourseManagerPanel::paintRowBackground (Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (Colour (0xff00ffff).withAlpha (0.15f));
    else
        g.fillAll (Colour (0xfff5f5f5).withAlpha ((rowNumber + 1) % 2 == 1 ? 0.8f : 0.3f));
}

void CourseManagerPanel::paintCell (Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    if (! isPositiveAndBelow (rowNumber, data.getNumRows()))
        return;

    g.setColour (getRowTextColour (rowNumber));
    g.setFont (InterfaceTypeface::getFont (18.0f));

    const auto justification = columnId == 1 || columnId == 5 || columnId == 6 ? Justification::centredRight
                                                                                : Justification::centred;
    g.drawText (getCellDisplayText (rowNumber, columnId), 2, 0, width - 4, height, justification, true);

    g.setColour (lineGrey.withAlpha (0.4f));
    g.fillRect (width - 1, 0, 1, height);
}

void CourseManagerPanel::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    if (newSortColumnId < 2 || newSortColumnId > 9)
        return;

    data.sortBy (newSortColumnId, isForwards);
    table.updateContent();
    table.repaint();
}

void CourseManagerPanel::selectedRowsChanged (int)
{
    const int row = table.getSelectedRow();
    const bool selected = isPositiveAndBelow (row, data.getNumRows());

    for (auto index : { noteButton, listenButton, retellButton, deleteButton, ankiButton })
        buttons[index]->setEnabled (selected);

    if (selected && isOpenCourse (row))
        buttons[deleteButton]->setEnabled (false);
}

//==============================================================================
void CourseManagerPanel::resized()
{
    const int w = getWidth(), h = getHeight();

    summaryLabel->setBounds (2, 0, w - 20, 242);
    fitSummaryFont();
    table.setBounds (2, summaryLabel->getBottom() + 1, w - 4, h - 279);
    separator.setRectangle (Parallelogram<float> (Rectangle<float> (1.0f, (float) table.getBottom() + 1.5f, (float) (w - 2), 1.0f)));

    const ButtonIndex rightToLeft[] = { ankiButton, deleteButton, retellButton, listenButton, noteButton, okButton };
    int x = w - 370;

    for (auto index : rightToLeft)
    {
        buttons[index]->setBounds (x, h - 30, 60, 25);
        x += 60;
    }

    buttons[deleteFinishedButton]->setBounds (10, h - 30, 200, 25);
}

void CourseManagerPanel::fitSummaryFont()
{
    // Height 19 unless the longest line would wrap (long labels in English)
    // or the lines would not all fit: then smaller, so that every bucket
    // keeps one line.
    const auto font = InterfaceTypeface::getFont (19.0f);
    const auto border = summaryLabel->getBorderSize();
    const auto available = (float) (summaryLabel->getWidth() - border.getLeftAndRight() - 4);
    const auto lines = StringArray::fromLines (summaryLabel->getText());
    float widest = 0.0f;

    for (auto& line : lines)
        widest = jmax (widest, font.getStringWidthFloat (line));

    // Every line shows, too (the Chinese face's lines are taller).
    const auto tall = font.getHeight() * (float) lines.size();
    const auto high = (float) (summaryLabel->getHeight() - border.getTopAndBottom());
    auto scale = widest > available && available > 0.0f ? available / widest : 1.0f;

    if (tall > high && high > 0.0f)
        scale = jmin (scale, high / tall);

    summaryLabel->setFont (InterfaceTypeface::getFont (jmax (10.0f, 19.0f * scale)));
}

Rectangle<int> CourseManagerPanel::getRowArea (int row, int downBy) const
{
    return getLocalArea (&table, table.getRowPosition (row, true)).translated (-180, downBy);
}

void CourseManagerPanel::buttonClicked (Button* button)
{
    const int index = buttons.indexOf (static_cast<TextButton*> (button));
    const int row = table.getSelectedRow();

    if (index == okButton)
    {
        if (auto* window = findParentComponentOfClass<DialogWindow>())
            window->exitModalState (0);

        return;
    }

    if (index == deleteFinishedButton)
    {
        deleteAllFinished();
        return;
    }

    if (! isPositiveAndBelow (row, data.getNumRows()))
        return;

    switch (index)
    {
        case noteButton:    showNotes (row); break;
        case listenButton:  listen (row, false); break;
        case retellButton:  listen (row, true); break;
        case deleteButton:  deleteSelected(); break;
        case ankiButton:    AnkiExportDialog::exportLibraryCourse (File (data.getPaths()[row])); break;
        default:            break;
    }
}

void CourseManagerPanel::showNotes (int row)
{
    const auto notes = data.getCellText (row, 8);

    if (notes.isEmpty())
    {
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Ah oh"), TRANS ("This course doesn't has any notes."));
        return;
    }

    auto editor = std::make_unique<TextEditor>();
    editor->setMultiLine (true);
    editor->setReadOnly (true);
    editor->setCaretVisible (false);
    editor->setScrollBarThickness (12);
    editor->setColour (TextEditor::backgroundColourId, Colour (0xfff5f5f5));
    editor->setAlpha (0.85f);
    editor->setFont (InterfaceTypeface::getFont (20.0f));
    editor->setText (notes, false);
    editor->setSize (400, 300);

    Dialogs::showCallOut (std::move (editor), getRowArea (row, 240), this);
}

void CourseManagerPanel::listen (int row, bool retell)
{
    const File package (data.getPaths()[row]);
    const auto entry = data.getCourseBaseName (row) + (retell ? "-retell.ogg" : ".ogg");

    AudioFormatManager localFormats;

    if (formatManager == nullptr)
        localFormats.registerBasicFormats();

    SimpleListenComponent::EntryStatus status;
    auto reader = SimpleListenComponent::openPackageEntry (package, entry, formatManager != nullptr ? *formatManager : localFormats,
                                                           status);

    if (status == SimpleListenComponent::EntryStatus::missing)
    {
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Ah oh"),
                              retell ? TRANS ("This course doesn't has retell data.")
                                     : TRANS ("The audio data of this course maybe missing or invalid."));
        return;
    }

    if (reader == nullptr)
    {
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Ah oh"),
                              retell ? TRANS ("The retell data of this course maybe missing or damaged.")
                                     : TRANS ("The audio data of this course maybe missing or damaged."));
        return;
    }

    // The box points at the button that opened it.
    auto& button = getButton (retell ? retellButton : listenButton);
    Dialogs::showCallOut (std::make_unique<SimpleListenComponent> (std::move (reader)),
                          getLocalArea (&button, button.getLocalBounds()), this);
}

//==============================================================================
void CourseManagerPanel::deleteSelected()
{
    const int row = table.getSelectedRow();

    if (! isPositiveAndBelow (row, data.getNumRows()) || isOpenCourse (row))
        return;

    if (! Dialogs::askToDestroy (MessageBoxIconType::WarningIcon, TRANS ("This course will be deleted"),
                                 TRANS ("Are you sure you want to delete this course?") + "\r\n\r\n" + TRANS ("This action can not undo!"),
                                 TRANS ("Delete")))
        return;

    // A failed move keeps the row, its path and its selection together, so
    // the next Delete acts on the same course.
    refresh (deleteCourse (row));
}

void CourseManagerPanel::deleteAllFinished()
{
    if (! Dialogs::askToDestroy (MessageBoxIconType::WarningIcon, TRANS ("All finished courses will be deleted"),
                                 TRANS ("Are you sure you really want to do this?") + "\r\n\r\n" + TRANS ("This action can not undo!"),
                                 TRANS ("Delete")))
        return;

    // From the last row up, so the rows still to visit keep their numbers.
    // The course open in the main window stays: it is packed again when it closes.
    for (int row = data.getNumRows(); --row >= 0;)
        if (data.isFinished (row) && ! isOpenCourse (row))
            deleteCourse (row);

    refresh (true);
}

bool CourseManagerPanel::deleteCourse (int row)
{
    const File package (data.getPaths()[row]);
    const auto mobile = data.getMobileFile (row);
    String error;

    const auto result = data.deleteCourse (row, &error);

    switch (result)
    {
        case CourseManagerData::DeleteResult::deleted:
            break;

        case CourseManagerData::DeleteResult::mobileKept:
            Dialogs::showMessageAsync (MessageBoxIconType::InfoIcon, TRANS ("Can't delete this mobile file"),
                                       mobile.getFullPathName() + "\r\n\r\n"
                                           + TRANS ("The course mobile file maybe using by another application now.")
                                           + "\r\n\r\n" + error);
            break;

        case CourseManagerData::DeleteResult::packageKept:
            Dialogs::showMessageAsync (MessageBoxIconType::InfoIcon, TRANS ("Can't delete this course"),
                                       package.getFullPathName() + "\r\n\r\n"
                                           + TRANS ("The course file maybe using by another application now.")
                                           + "\r\n\r\n" + error);
            break;
    }

    return result != CourseManagerData::DeleteResult::packageKept;
}

void CourseManagerPanel::refresh (bool rowsRemoved)
{
    // A deleted row takes its selection with it: no later Delete may reach
    // the course that moved up into its place unseen.
    if (rowsRemoved)
        table.deselectAllRows();

    table.updateContent();
    table.repaint();
    selectedRowsChanged (-1);
    buttons[deleteFinishedButton]->setEnabled (hasDeletableFinishedCourses());
}
