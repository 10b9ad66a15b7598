#pragma once

#include "views/SentenceComponent.h"

class PageSentence;

// A text line of a page card; it knows the card that created it.
class TextLabel : public Label
{
public:
    TextLabel (PageSentence& owner, const String& name, const String& text = {});
    ~TextLabel() override;

    PageSentence& getOwnerSentence() const noexcept { return ownerSentence; }

private:
    PageSentence& ownerSentence;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextLabel)
};

// A sentence as a card on a page: its foreign text (what is heard) and its
// native text (the translation), each editable by a double-click.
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

    void labelTextChanged (Label* label) override;

protected:
    std::unique_ptr<TextLabel> foreignLabel;
    std::unique_ptr<TextLabel> nativeLabel;
    std::unique_ptr<TextLabel> foreignMark;
    std::unique_ptr<TextLabel> nativeMark;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageSentence)
};
