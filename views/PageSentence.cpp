#include "views/PageSentence.h"

TextLabel::TextLabel (PageSentence& owner, const String& name, const String& text)
    : Label (name, text), ownerSentence (owner)
{
}

TextLabel::~TextLabel() = default;

//==============================================================================
PageSentence::PageSentence (AudioThumbnail& thumbnailToUse, int start, int end)
    : SentenceComponent (thumbnailToUse, start, end)
{
    foreignLabel = std::make_unique<TextLabel> (*this, "foreignLabel");
    nativeLabel = std::make_unique<TextLabel> (*this, "nativeLabel");
    foreignMark = std::make_unique<TextLabel> (*this, "foreignMark", "T: ");
    nativeMark = std::make_unique<TextLabel> (*this, "nativeMark", "R: ");

    for (auto* label : { foreignLabel.get(), nativeLabel.get() })
    {
        label->setEditable (false, true, false);
        label->addListener (this);
    }

    for (auto* label : { foreignMark.get(), nativeMark.get(), foreignLabel.get(), nativeLabel.get() })
        addAndMakeVisible (label);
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

void PageSentence::labelTextChanged (Label* label)
{
    const auto text = label->getText();

    if (label == foreignLabel.get())
        callListeners ([&] (SentenceComponent::Listener& l) { l.foreignTextEdited (this, text); });
    else if (label == nativeLabel.get())
        callListeners ([&] (SentenceComponent::Listener& l) { l.nativeTextEdited (this, text); });
}
