#pragma once
// A box for a secret (API key, proxy password): dots by default, the text
// only while its eye button is held down (toggled).

class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QWidget;

namespace tv::gui {

// Puts the box and its button into row; the button is named buttonName.
QToolButton* AddShowButton(QLineEdit* box, QHBoxLayout* row, const char* buttonName);

}  // namespace tv::gui
