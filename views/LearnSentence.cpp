/*
 * Adds to the page card a stored review mark and a switch between its two text editors, which
 * first keeps and reports the typed text.
 */
#include "views/LearnSentence.h"

LearnSentence::LearnSentence (AudioThumbnail& thumbnailToUse, int start, int end)
    : PageSentence (thumbnailToUse, start, end)
{
}

LearnSentence::~LearnSentence() = default;

void LearnSentence::setNeedReview (bool shouldNeedReview)
{
    needReview = shouldNeedReview;
    repaint();
}

void LearnSentence::switchTextEditor()
{
    auto keepAndSwitch = [this] (TextLabel& from, TextLabel& to)
    {
        // Set silently, as the listeners are told below in any case.
        if (auto* editor = from.getCurrentTextEditor())
            from.setText (editor->getText(), dontSendNotification);

        const auto text = from.getText();
        // A listener may delete this card, so the text is copied first and the pointer checked
        // before a label is touched again.
        Component::SafePointer<Component> safeThis (this);

        if (&from == foreignLabel.get())
            callListeners ([&] (SentenceComponent::Listener& l) { l.foreignTextEdited (this, text); });
        else
            callListeners ([&] (SentenceComponent::Listener& l) { l.nativeTextEdited (this, text); });

        if (safeThis == nullptr)
            return;

        // The text is in the label already: the editor's contents can go.
        from.hideEditor (true);
        to.showEditor();
    };

    if (foreignLabel->isBeingEdited())
        keepAndSwitch (*foreignLabel, *nativeLabel);
    else if (nativeLabel->isBeingEdited())
        keepAndSwitch (*nativeLabel, *foreignLabel);
    else
        foreignLabel->showEditor();
}
