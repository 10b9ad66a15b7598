/*
 * Runs a card with a waveform miniature and two editable text lines, and turns what the learner
 * does on it into listener calls and commands. The labels hand presses and releases to the card,
 * which reports the click and the word that was hit. Typed edits and texts set with notify both
 * end in labelTextChanged, which tells the listeners which line changed. The editor's menu adds
 * web look-ups and, on the foreign line, exercises that rewrite both texts. Before the card is
 * used again after a listener call, a safe pointer tells whether it still exists.
 */
#include "views/PageSentence.h"
#include "base/Dialogs.h"
#include "base/CommandIds.h"
#include "views/SentenceMenu.h"
#include "base/Globals.h"
#include "base/SystemData.h"

namespace
{
    void invokeCommand (CommandID id)
    {
        if (commandManager != nullptr)
            commandManager->invokeDirectly (id, true);
    }
}

TextLabel::TextLabel (PageSentence& owner, const String& name, const String& text)
    : Label (name, text), ownerSentence (owner)
{
}

TextLabel::~TextLabel() = default;

TextLabel::TextEditorWithMenu::TextEditorWithMenu (TextLabel& owner)
    : TextEditor (owner.getName()), ownerLabel (owner)
{
}

TextLabel::TextEditorWithMenu::~TextEditorWithMenu() = default;

void TextLabel::TextEditorWithMenu::addPopupMenuItems (PopupMenu& menu, const MouseEvent* e)
{
    TextEditor::addPopupMenuItems (menu, e);

    const bool hasSelection = ! getHighlightedRegion().isEmpty();
    menu.addSeparator();
    menu.addItem (googleTranslateItem, "Google " + TRANS ("Translate"), hasSelection);
    menu.addItem (baiduTranslateItem, "Baidu " + TRANS ("Translate"), hasSelection);
    menu.addSeparator();
    menu.addItem (wikipediaItem, TRANS ("Wikipedia"), hasSelection);

    // The exercises take the foreign text apart: on the native line they
    // would put native words where the foreign text belongs.
    if (&ownerLabel == &ownerLabel.getOwnerSentence().getForeignLabel())
    {
        menu.addSeparator();
        menu.addItem (clozeItem, TRANS ("Cloze"), hasSelection);
        menu.addItem (transcribeItem, TRANS ("Transcribe"), hasSelection);
    }
}

void TextLabel::TextEditorWithMenu::performPopupMenuAction (int menuItemId)
{
    TextEditor::performPopupMenuAction (menuItemId);

    // A copy of the text: the exercises delete the editor below and still need it.
    const auto selection = getHighlightedText().trim();

    if (selection.isEmpty())
        return;

    switch (menuItemId)
    {
        case googleTranslateItem:
        case baiduTranslateItem:
        case wikipediaItem:
            Dialogs::openWebPage (getLookUpAddress (menuItemId, selection));
            break;

        case clozeItem:
        case transcribeItem:
        {
            auto& card = ownerLabel.getOwnerSentence();

            // The selection comes from the editor, but the exercises work on the label's stored
            // text, so a selection with unsaved typing that isn't in the stored text is turned
            // away before the editor closes.
            if (&ownerLabel != &card.getForeignLabel() || ! card.getForeignText().contains (selection))
                break;

            // The label takes the new texts: its editor's unsaved contents
            // go (this deletes the editor).
            ownerLabel.hideEditor (true);

            if (menuItemId == clozeItem)
                card.makeCloze (selection);
            else
                card.makeTranscription (selection);

            break;
        }

        default:
            break;
    }
}

String TextLabel::TextEditorWithMenu::getLookUpAddress (int menuItemId, const String& text)
{
    // Escaping keeps the selection one piece of the address: "good day" becomes "good%20day".
    const auto escaped = URL::addEscapeChars (text, false);

    switch (menuItemId)
    {
        case googleTranslateItem: return "https://translate.google.com/#auto/zh-CN/" + escaped;
        case baiduTranslateItem:  return "https://fanyi.baidu.com/#en/zh/" + escaped;
        case wikipediaItem:       return "https://zh.wikipedia.org/wiki/" + escaped;
        default:                  return {};
    }
}

void TextLabel::mouseDown (const MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}

void TextLabel::mouseUp (const MouseEvent& e)
{
    // The card's mouseUp calls listeners, and one of them may delete the card together with this
    // label, hence the check before the Label part runs.
    Component::SafePointer<Component> safeThis (this);

    // The event is converted to the card's coordinates but keeps its originalComponent, by which
    // the card knows the label that was hit.
    if (auto* parent = getParentComponent())
        parent->mouseUp (e.getEventRelativeTo (parent));

    if (safeThis != nullptr)
        Label::mouseUp (e);
}

void TextLabel::setLitWord (int word)
{
    if (word != litWord)
    {
        litWord = word;
        repaint();
    }
}

// Uses the same font, border, justification, line count and scale as JUCE's standard label
// drawing; if one differed, the highlight and the click test would miss the drawn words. The line
// count is the whole lines that fit: 33 pixels with a 15-pixel font give 2, and a font taller than
// the area still gives 1.
TextWordBoxes TextLabel::getWordBoxes()
{
    auto& lf = getLookAndFeel();
    const auto font = lf.getLabelFont (*this);
    const auto area = lf.getLabelBorderSize (*this).subtractedFrom (getLocalBounds());
    return { getText(), font, area, getJustificationType(),
             jmax (1, (int) ((float) area.getHeight() / font.getHeight())), getMinimumHorizontalScale() };
}

int TextLabel::wordAt (Point<float> point)
{
    return getWordBoxes().wordAt (point);
}

void TextLabel::paint (Graphics& g)
{
    // The word being spoken: a tint behind it and a line under it, in the
    // text's own colour.
    if (litWord >= 0 && ! isBeingEdited())
    {
        const auto box = getWordBoxes().getBox (litWord);

        if (! box.isEmpty())
        {
            const auto colour = findColour (Label::textColourId);
            g.setColour (colour.withAlpha (0.2f));
            g.fillRoundedRectangle (box.expanded (3.0f, 1.0f), 4.0f);
            g.setColour (colour);
            g.fillRect (box.getX(), box.getBottom(), box.getWidth(), 2.0f);
        }
    }

    Label::paint (g);
}

TextEditor* TextLabel::createEditorComponent()
{
    auto* editor = new TextEditorWithMenu (*this);
    editor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    copyAllExplicitColoursTo (*editor);

    if (isColourSpecified (Label::textWhenEditingColourId))
        editor->setColour (TextEditor::textColourId, findColour (Label::textWhenEditingColourId));

    if (isColourSpecified (Label::backgroundWhenEditingColourId))
        editor->setColour (TextEditor::backgroundColourId, findColour (Label::backgroundWhenEditingColourId));

    if (isColourSpecified (Label::outlineWhenEditingColourId))
        editor->setColour (TextEditor::focusedOutlineColourId, findColour (Label::outlineWhenEditingColourId));

    return editor;
}

void TextLabel::editorShown (TextEditor* editor)
{
    Label::editorShown (editor);
    invokeCommand (CommandIds::dictateOn);
}

void TextLabel::editorAboutToBeHidden (TextEditor* editor)
{
    Label::editorAboutToBeHidden (editor);
    invokeCommand (CommandIds::dictateOff);
}

//==============================================================================
PageSentence::PageSentence (AudioThumbnail& thumbnailToUse, int start, int end)
    : SentenceComponent (thumbnailToUse, start, end)
{
    foreignLabel = std::make_unique<TextLabel> (*this, "foreignLabel");
    nativeLabel = std::make_unique<TextLabel> (*this, "nativeLabel");
    foreignMark = std::make_unique<TextLabel> (*this, "foreignMark", "T: ");
    nativeMark = std::make_unique<TextLabel> (*this, "nativeMark", "R: ");

    foreignMark->setFont (Font (22.0f, Font::bold));
    nativeMark->setFont (Font (20.0f, Font::bold));

    for (auto* label : { foreignLabel.get(), nativeLabel.get() })
    {
        // Editing starts on a double-click, not a single one, and a change is kept when the editor
        // loses the focus.
        label->setEditable (false, true, false);
        label->addListener (this);
    }

    for (auto* label : { foreignMark.get(), nativeMark.get(), foreignLabel.get(), nativeLabel.get() })
        addAndMakeVisible (label);

    applyTextStyle();
}

PageSentence::~PageSentence() = default;

void PageSentence::setForeignText (const String& text, bool notify)
{
    foreignLabel->setText (text, dontSendNotification);

    if (notify)
        labelTextChanged (foreignLabel.get());
}

void PageSentence::setNativeText (const String& text, bool notify)
{
    nativeLabel->setText (text, dontSendNotification);

    if (notify)
        labelTextChanged (nativeLabel.get());
}

String PageSentence::clozeText (const String& text, const String& part)
{
    const int at = text.indexOf (part);

    // An empty part needs its own test, since indexOf finds it at 0.
    if (part.isEmpty() || at < 0)
        return text;

    String blanks ("____");

    for (auto c = part.getCharPointer(); ! c.isEmpty(); ++c)
        if (*c == ' ')
            blanks << " ____";

    return text.substring (0, at) + blanks + text.substring (at + part.length());
}

void PageSentence::makeCloze (const String& part)
{
    // Taken before makeExercise overwrites the foreign line, since the native line is built from
    // the old text.
    const auto text = getForeignText();

    if (part.isNotEmpty() && text.contains (part))
        makeExercise (part, clozeText (text, part));
}

void PageSentence::makeTranscription (const String& part)
{
    const auto text = getForeignText();
    const int at = text.indexOf (part);

    if (part.isNotEmpty() && at >= 0)
        makeExercise ({}, text.substring (0, at) + "*" + part + "*" + text.substring (at + part.length()));
}

// Each setter calls the listeners, and they may delete the card, so it is checked before each
// further step. needReview is read after both texts are reported, so a change a listener made to
// it counts.
void PageSentence::makeExercise (const String& foreign, const String& native)
{
    Component::SafePointer<Component> safeThis (this);
    setForeignText (foreign, true);

    if (safeThis != nullptr)
        setNativeText (native, true);

    if (safeThis != nullptr && ! needReview)
        callListeners ([this] (SentenceComponent::Listener& l) { l.sentenceJoinReviewRequested (this); });
}

void PageSentence::labelTextChanged (Label* label)
{
    const auto text = label->getText();

    if (label == foreignLabel.get())
        callListeners ([&] (SentenceComponent::Listener& l) { l.foreignTextEdited (this, text); });
    else if (label == nativeLabel.get())
        callListeners ([&] (SentenceComponent::Listener& l) { l.nativeTextEdited (this, text); });
}

void PageSentence::applyTextStyle()
{
    if (systemData == nullptr)
        return;

    foreignLabel->setFont (systemData->foreignFont.withStyle (systemData->foreignFontStyle));
    nativeLabel->setFont (systemData->nativeFont.withStyle (systemData->nativeFontStyle));
    foreignLabel->setColour (Label::textColourId, systemData->foreignTextColour);
    nativeLabel->setColour (Label::textColourId, systemData->nativeTextColour);
    foreignMark->setColour (Label::textColourId, systemData->foreignTextColour.withAlpha (0.4f));
    nativeMark->setColour (Label::textColourId, systemData->nativeTextColour.withAlpha (0.4f));
}

//==============================================================================
void PageSentence::paint (Graphics& g)
{
    if (selected && systemData != nullptr)
    {
        g.setColour (systemData->pageHighlightColour);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    }

    if (courseSampleRate <= 0)
        return;

    // The miniature shows the sentence at 70 pixels a second, whatever the zoom.
    const double seconds = ((double) endSample - startSample) / courseSampleRate;
    // 3 seconds give 210 pixels. On a card 590 wide the cap is 548, so a sentence of 10 seconds is
    // squeezed into that instead of running to 700. The 42 are the 32 left of the miniature and 10
    // free on the right.
    const int w = (int) jmin ((double) getWidth() - 42.0, std::floor (seconds * 70.0 + 0.5));

    if (w <= 0)
        return;

    if (systemData != nullptr)
        g.setColour (needReview ? systemData->pageReviewThumbColour : systemData->pageThumbColour);

    thumbnail.drawChannels (g, { 32, 0, w, 30 }, startSample / courseSampleRate, endSample / courseSampleRate, 1.0f);
}

void PageSentence::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The marks have fixed tops while the texts hang from the bottom. They line up at a height of
    // 100, which is Page::cardHeight, so a change of that height needs a change here too.
    nativeMark->setBounds (0, 65, 35, 35);
    foreignMark->setBounds (0, 30, 35, 35);
    nativeLabel->setBounds (25, h - 35, w - 30, 35);
    foreignLabel->setBounds (25, h - 70, w - 30, 35);
}

void PageSentence::mouseDown (const MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        callListeners ([this] (SentenceComponent::Listener& l) { l.sentenceMouseDown (this); });
}

void PageSentence::mouseUp (const MouseEvent& e)
{
    // A click on a word of the foreign text plays the sentence from there.
    int word = -1;

    // The labels forward their events, so the original component tells a hit on the foreign text
    // from one elsewhere. For drags, menu clicks and clicks during editing, word stays -1.
    if (e.originalComponent == foreignLabel.get() && ! e.mods.isPopupMenu() && e.mouseWasClicked()
        && ! foreignLabel->isBeingEdited())
        word = foreignLabel->wordAt (e.getEventRelativeTo (foreignLabel.get()).position);

    Component::SafePointer<Component> safeThis (this);
    callListeners ([this] (SentenceComponent::Listener& l) { l.sentenceClicked (this, -1); });

    if (safeThis != nullptr && word >= 0)
        callListeners ([this, word] (SentenceComponent::Listener& l) { l.sentenceWordPlayRequested (this, word, false); });

    // This needs only the event, not the card, so it runs even if a listener deleted the card.
    if (e.mods.isPopupMenu())
        SentenceMenu::show (SentenceMenu::pageSentence);
}

// The labels pass on presses and releases but not double-clicks, so a double-click on a text opens
// its editor and doesn't get here.
void PageSentence::mouseDoubleClick (const MouseEvent&)
{
    invokeCommand (CommandIds::joinExitReview);
}
