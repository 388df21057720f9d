/*
 * Finds a topic's HTML page by language in a static list of folders and shows it in one help
 * window, which is created on first use and reused for later topics. SetHelpFolders has to run
 * before ShowHelpTopic: with an empty list every lookup fails, and the not-found notice is shown
 * instead.
 */
#include "gui/common/HelpTopics.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/common/MessageWindows.h"
#include "gui/common/UiTexts.h"

namespace tv::gui {
namespace {

std::vector<QString>& Folders() {
    static std::vector<QString> folders;
    return folders;
}

// One help window for the whole program, reused for every topic.
QDialog* HelpWindow(QWidget* parent) {
    // QPointer turns null once the window is deleted, and WA_DeleteOnClose deletes it when it
    // closes, so the next topic after a close builds a fresh window.
    static QPointer<QDialog> window;
    if (window.isNull()) {
        window = new QDialog(parent != nullptr ? parent->window() : nullptr);
        window->setObjectName(QStringLiteral("frmHelp"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("helpBrowser"));
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        auto* close = new QPushButton(LangLine(TextId::Close), window);
        close->setObjectName(QStringLiteral("cmdClose"));
        QObject::connect(close, &QPushButton::clicked, window, &QDialog::close);
        layout->addWidget(close, 0, Qt::AlignRight);
        window->resize(640, 520);
    }
    return window;
}

}  // namespace

void SetHelpFolders(std::vector<QString> folders) { Folders() = std::move(folders); }

std::vector<QString> HelpFoldersBeside(const QString& programFolder) {
    const QDir program(programFolder);
    return {QDir::cleanPath(program.filePath(QStringLiteral("help"))) + u'/',
            QDir::cleanPath(program.filePath(QStringLiteral("../share/tallyvane/help"))) + u'/'};
}

QString HelpPagePath(int topic, const QString& language) {
    // A language name that is empty, holds a path separator or starts with a dot is refused, so
    // the name stays a single folder below each help folder.
    if (language.isEmpty() || language.contains(u'/') || language.contains(u'\\') || language.startsWith(u'.'))
        return {};
    const QString page = QStringLiteral("%1/topic-%2.html").arg(language).arg(topic);
    // Folders are tried in the order set, and the first one holding the page wins. For example,
    // "help/English/topic-40.html" is found before the share folder is tried.
    for (const QString& folder : Folders()) {
        const QFileInfo file(folder + page);
        if (file.isFile()) return file.absoluteFilePath();
    }
    return {};
}

void ShowHelpTopic(QWidget* parent, int topic) {
    const QString path = HelpPagePath(topic, QString::fromStdString(InterfaceLanguage()));
    if (path.isEmpty()) {
        ShowMessage(parent, LangLine(TextId::HelpFileNotFound));
        return;
    }
    QDialog* window = HelpWindow(parent);
    window->setWindowTitle(LangLine(TextId::Help) + QStringLiteral(" - Tallyvane"));
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    browser->setSource(QUrl::fromLocalFile(path));
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace tv::gui
