#pragma once
// Roles that screen readers announce for widgets whose Qt class alone would
// tell them wrong: a plain widget made a window is a frame (Qt reports it as
// a filler, which screen readers neither list nor announce), and a checkable
// button that switches between pages is a page tab (Qt reports a check box).

class QAbstractButton;
class QWidget;

namespace tv::gui {

// `window` is a top-level QWidget (Qt::Window): announced as a frame with its title.
void AnnounceAsWindow(QWidget* window);

// `button` is a checkable button that shows one page of a window: announced
// as a page tab, selected while its page is shown, pressed by its action.
void AnnounceAsPageTab(QAbstractButton* button);

}  // namespace tv::gui
