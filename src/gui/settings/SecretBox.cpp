/*
 * Turns a line edit into a masked password box with a checkable button beside it. Toggling the
 * button switches the box between plain and masked echo. The box and the button are added to the
 * given row, where the box takes the stretch.
 */
#include "gui/settings/SecretBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace tv::gui {

QToolButton* AddShowButton(QLineEdit* box, QHBoxLayout* row, const char* buttonName) {
    box->setEchoMode(QLineEdit::Password);
    // The button shares the box's parent, and the connection uses box as its context, so the link
    // ends when the box is destroyed.
    auto* button = new QToolButton(box->parentWidget());
    button->setObjectName(buttonName);
    button->setCheckable(true);
    button->setText(QStringLiteral("\u25C9"));  // an eye
    QObject::connect(button, &QToolButton::toggled, box,
                     [box](bool shown) { box->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
    row->addWidget(box, 1);
    row->addWidget(button);
    return button;
}

}  // namespace tv::gui
