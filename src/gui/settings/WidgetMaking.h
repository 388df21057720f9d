#pragma once
// Small helpers the settings pages build their controls with.

#include <QWidget>

namespace tv::gui {

// A control with the program's control name as its object name.
template <typename W>
W* Named(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Sets a box's text only when it differs, so the cursor of a box the user
// is typing in stays where it is.
template <typename Box>
void SetTextKeepingCursor(Box* box, const QString& text) {
    if (box->text() != text) box->setText(text);
}

// A control that is shown and hidden keeps its room in the layout, so the
// page around it keeps its size.
inline void KeepRoomWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace tv::gui
