#pragma once
// The pictures of the picture buttons and links: the desktop's icon theme
// where it has a fitting picture, else one the program draws itself, so a
// button never shows an unrelated picture (a folder for the mail link).

#include <QIcon>

class QStyle;

namespace tv::gui {

enum class Picture { Settings, EditList, Go, Stop, Help, Exit, Website, Mail, Chart, Connected, Disconnected };

// The picture from the icon theme (by the freedesktop names that fit), or the
// program's own when the theme has none of them.
QIcon PictureIcon(Picture picture, const QStyle* style);

// The program's own picture, drawn without the theme.
QIcon BuiltInPicture(Picture picture, const QStyle* style);

}  // namespace tv::gui
