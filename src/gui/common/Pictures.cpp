/*
 * Gives each Picture an icon: first it asks the desktop icon theme for a list of fitting
 * freedesktop names, in order, and when the theme has none of them it falls back to a built-in
 * picture. Five built-in pictures are painted here onto a transparent 32 by 32 pixmap with a
 * shared set of colours. The other six come from the widget style's standard icons.
 */
#include "gui/common/Pictures.h"

#include <cmath>
#include <vector>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace tv::gui {
namespace {

// Side length in pixels of every drawn picture; the coordinates in the Draw functions below assume
// this 32 by 32 canvas.
constexpr int kSize = 32;
const QColor kInk(40, 60, 100);
const QColor kPaper(250, 250, 245);
// kInk draws outlines and kPaper fills; kAccent marks the part that stands out, such as the pen
// stroke and the chart line.
const QColor kAccent(0, 102, 255);

// The freedesktop names that fit, best first.
std::vector<const char*> ThemeNames(Picture picture) {
    switch (picture) {
        case Picture::Settings:
            return {"preferences-system", "configure", "preferences-other"};
        case Picture::EditList:
            return {"document-edit", "accessories-text-editor", "edit-entry"};
        case Picture::Go:
            return {"media-playback-start"};
        case Picture::Stop:
            return {"media-playback-stop", "process-stop"};
        case Picture::Help:
            return {"help-browser", "help-contents", "help-about"};
        case Picture::Exit:
            return {"application-exit", "system-log-out"};
        case Picture::Website:
            return {"internet-web-browser", "web-browser", "applications-internet"};
        case Picture::Mail:
            return {"mail-send", "mail-message-new", "internet-mail"};
        case Picture::Chart:
            return {"office-chart-line", "x-office-spreadsheet"};
        case Picture::Connected:
            return {"network-wired", "network-transmit-receive"};
        case Picture::Disconnected:
            return {"network-offline", "network-error"};
    }
    // Reached only for a value outside the enum; the caller then tries no theme name and goes
    // straight to the built-in picture.
    return {};
}

// The canvas starts transparent, so only the painted strokes show over the button's background.
QPixmap Canvas() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon DrawMail() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 7, 26, 18));
    // The flap runs from both top corners down to the middle, (16, 18), drawing the envelope's V.
    p.drawPolyline(QPolygonF{{3, 7}, {16, 18}, {29, 7}});
    return QIcon(pixmap);
}

QIcon DrawSettings() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing around the centre lets each tooth be the same rectangle, turned by the loop's
    // rotation.
    p.translate(16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Eight teeth at 45 degrees each make the full 360; each tooth reaches from 14 to 6 pixels
    // from the centre, so the 10-pixel body covers its inner end.
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.drawRect(QRectF(-3, -14, 6, 8));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 10, 10);
    p.setBrush(kPaper);
    // A small disc in the paper colour leaves the hole in the middle of the wheel.
    p.drawEllipse(QPointF(0, 0), 4, 4);
    return QIcon(pixmap);
}

QIcon DrawWebsite() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(200, 220, 250));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setBrush(Qt::NoBrush);
    // A narrow ellipse, 6 wide and as tall as the globe, draws the meridians; the two lines then
    // add the equator and the central meridian.
    p.drawEllipse(QPointF(16, 16), 6, 13);
    p.drawLine(QPointF(3, 16), QPointF(29, 16));
    p.drawLine(QPointF(16, 3), QPointF(16, 29));
    return QIcon(pixmap);
}

QIcon DrawEditList() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 3, 19, 26));
    // This draws three text lines, at y 9, 14 and 19; the next step, 24, is past the limit of 23.
    for (int y = 9; y <= 23; y += 5) p.drawLine(QPointF(8, y), QPointF(19, y));
    p.setPen(QPen(kAccent, 4, Qt::SolidLine, Qt::RoundCap));
    // A thick, round-capped stroke across the sheet's right edge stands for the pen.
    p.drawLine(QPointF(28, 10), QPointF(17, 25));
    return QIcon(pixmap);
}

QIcon DrawChart() {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 2));
    // The axes come first, as one L-shaped line; the data line follows in the accent colour.
    p.drawPolyline(QPolygonF{{4, 3}, {4, 28}, {29, 28}});
    p.setPen(QPen(kAccent, 2));
    p.drawPolyline(QPolygonF{{6, 22}, {12, 15}, {17, 19}, {23, 9}, {28, 12}});
    return QIcon(pixmap);
}

}  // namespace

QIcon BuiltInPicture(Picture picture, const QStyle* style) {
    switch (picture) {
        case Picture::Settings:
            return DrawSettings();
        case Picture::EditList:
            return DrawEditList();
        case Picture::Website:
            return DrawWebsite();
        case Picture::Mail:
            return DrawMail();
        case Picture::Chart:
            return DrawChart();
        // The style's own pictures fit these.
        case Picture::Go:
            // The style is dereferenced only in these six cases, so the drawn pictures need no
            // style, while these need a valid one.
            return style->standardIcon(QStyle::SP_MediaPlay);
        case Picture::Stop:
            return style->standardIcon(QStyle::SP_MediaStop);
        case Picture::Help:
            return style->standardIcon(QStyle::SP_DialogHelpButton);
        case Picture::Exit:
            return style->standardIcon(QStyle::SP_DialogCloseButton);
        case Picture::Connected:
            return style->standardIcon(QStyle::SP_DriveNetIcon);
        case Picture::Disconnected:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    // A Picture value outside the enum gives an empty icon.
    return {};
}

QIcon PictureIcon(Picture picture, const QStyle* style) {
    // The first name the theme knows wins, so the order in ThemeNames decides; for Mail, a theme
    // with both "mail-send" and "internet-mail" gives "mail-send".
    for (const char* name : ThemeNames(picture))
        if (QIcon::hasThemeIcon(QLatin1String(name))) return QIcon::fromTheme(QLatin1String(name));
    // No name matched, which includes a value with no names, so the program's own picture is used.
    return BuiltInPicture(picture, style);
}

}  // namespace tv::gui
