/*
 * Keeps the card's content and shown state for a bound view, and holds the process-wide maker
 * through which a chat obtains cards.
 */
#include "shell/chat/OpenHongCardView.h"

namespace {
// A function-local static is built on first use, so a maker can be set at any point of start-up.
OpenHongCardView::Maker& maker() {
    static OpenHongCardView::Maker m;
    return m;
}
}  // namespace

void OpenHongCardView::setFromNickname(const QString& name, const QString& text, const QString& url) {
    name_ = name;
    text_ = text;
    url_ = url;
    emit contentChanged();
}

void OpenHongCardView::popUp() {
    if (shown_) return;
    shown_ = true;
    emit shownChanged();
}

void OpenHongCardView::setDismissOnBackgroundTap(bool enabled) {
    if (enabled == dismissOnTap_) return;
    dismissOnTap_ = enabled;
    emit shownChanged();
}

// The guard gives one dismissed signal per showing; shown_ is already false when listeners run.
void OpenHongCardView::dismiss() {
    if (!shown_) return;
    shown_ = false;
    emit shownChanged();
    emit dismissed();
}

void OpenHongCardView::backgroundTapped() {
    if (dismissOnTap_) dismiss();
}

// The dismissal block runs first, so it can turn off background taps before opening begins.
void OpenHongCardView::openTapped() {
    if (disableDismiss_) disableDismiss_();
    if (openRed_) openRed_();
}

void OpenHongCardView::setMaker(Maker m) { maker() = std::move(m); }
bool OpenHongCardView::hasMaker() { return bool(maker()); }
OpenHongCardView* OpenHongCardView::make(const std::shared_ptr<Account>& account) {
    return maker() ? maker()(account) : nullptr;
}
