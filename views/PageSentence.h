#pragma once

#include "views/SentenceComponent.h"
#include "views/TextWordBoxes.h"

class PageSentence;

// A text line of a page card; it knows the card that created it. A press on
// it reaches the card; while its editor is open the player dictates (the
// commands "Dictate on" and "Dictate off").
class TextLabel : public Label
{
public:
    TextLabel (PageSentence& owner, const String& name, const String& text = {});
    ~TextLabel() override;

    PageSentence& getOwnerSentence() const noexcept { return ownerSentence; }

    // The editor of a card text: a text editor that knows its label.
    class TextEditorWithMenu : public TextEditor
    {
    public:
        explicit TextEditorWithMenu (TextLabel& owner);
        ~TextEditorWithMenu() override;

        TextLabel& getOwnerLabel() const noexcept { return ownerLabel; }

        // The items after the standard ones: look-ups of the selection in
        // outside translation services and the encyclopaedia, and on the
        // foreign line the two exercises made of the selection.
        enum MenuItemIds
        {
            googleTranslateItem = 0x50000,
            baiduTranslateItem  = 0x50001,
            wikipediaItem       = 0x50002,
            clozeItem           = 0x50003,
            transcribeItem      = 0x50004
        };

        void addPopupMenuItems (PopupMenu&, const MouseEvent*) override;
        void performPopupMenuAction (int menuItemId) override;

        // The page that looks the text up for one of the look-up items.
        static String getLookUpAddress (int menuItemId, const String& text);

    private:
        TextLabel& ownerLabel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextEditorWithMenu)
    };

    void mouseDown (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void paint (Graphics&) override;

    // Lights word `word` of the text (counted between white space from 0)
    // while it is spoken; -1: none.
    void setLitWord (int word);
    int getLitWord() const noexcept { return litWord; }
    // Where the words are drawn, and the one at a point of the label (-1:
    // none).
    TextWordBoxes getWordBoxes();
    int wordAt (Point<float> point);

protected:
    TextEditor* createEditorComponent() override;
    void editorShown (TextEditor*) override;
    void editorAboutToBeHidden (TextEditor*) override;

private:
    PageSentence& ownerSentence;
    int litWord = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextLabel)
};

// A sentence as a card on a page: a miniature of its waveform, its foreign
// text (what is heard) and its native text (the translation), each editable
// by a double-click. A double-click elsewhere on the card marks the sentence
// unfamiliar or familiar again (the command "Join / exit review").
class PageSentence : public SentenceComponent,
                     public Label::Listener
{
public:
    PageSentence (AudioThumbnail& thumbnail, int startSample, int endSample);
    ~PageSentence() override;

    // Set a text without a label notification; with notify the card then
    // reports the text as if the learner had edited it.
    void setForeignText (const String& text, bool notify);
    void setNativeText (const String& text, bool notify);

    String getForeignText() const { return foreignLabel->getText(); }
    String getNativeText() const { return nativeLabel->getText(); }

    TextLabel& getForeignLabel() const noexcept { return *foreignLabel; }
    TextLabel& getNativeLabel() const noexcept { return *nativeLabel; }
    TextLabel& getForeignMark() const noexcept { return *foreignMark; }
    TextLabel& getNativeMark() const noexcept { return *nativeMark; }

    // Exercises made of a part of the foreign text, both undoable edits of
    // the two texts; the sentence joins the review when it isn't in it.
    // "Cloze": the native line gets the foreign text with a blank for each
    // word of the part, the foreign line the part itself (the answer).
    // "Transcribe": the native line gets the foreign text with the part
    // between asterisks, the foreign line becomes empty. Nothing happens
    // when the part isn't in the stored foreign text.
    void makeCloze (const String& part);
    void makeTranscription (const String& part);

    // The foreign text with the first occurrence of part replaced by
    // "____" and " ____" for every further word of it.
    static String clozeText (const String& text, const String& part);

    // Fonts and colours of the texts from the settings.
    void applyTextStyle() override;

    // Lights the word of the foreign text being spoken (-1: none).
    void setLitWord (int word) { foreignLabel->setLitWord (word); }
    int getLitWord() const noexcept { return foreignLabel->getLitWord(); }

    void labelTextChanged (Label* label) override;

    void paint (Graphics&) override;
    void resized() override;
    void mouseDown (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void mouseDoubleClick (const MouseEvent&) override;

protected:
    // Both texts as edits, then the sentence joins the review.
    void makeExercise (const String& foreign, const String& native);

    std::unique_ptr<TextLabel> foreignLabel;
    std::unique_ptr<TextLabel> nativeLabel;
    std::unique_ptr<TextLabel> foreignMark;
    std::unique_ptr<TextLabel> nativeMark;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageSentence)
};
