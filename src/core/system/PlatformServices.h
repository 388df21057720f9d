#pragma once
// Services of the desktop the program runs on: opening a web page, a mail
// link or a folder. The core asks through this interface; the Linux desktop
// implementation is below, tests use a recorder.

#include <string>

namespace tv {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // Opens a web page ("http:", "https:") or a mail link ("mailto:") with the
    // user's default program. Returns false when it could not be handed over.
    virtual bool OpenUrl(const std::string& url) = 0;

    // Opens a folder in the file manager.
    virtual bool OpenFolder(const std::string& folder) = 0;
};

// Hands links and folders to the desktop's opener (xdg-open) without a shell
// and without a thread waiting for it. Only web, mail and file links are
// passed on. False also when the opener ended at once with a failure (no
// program for that kind of link), so the caller can say so.
class DesktopPlatformServices final : public PlatformServices {
public:
    bool OpenUrl(const std::string& url) override;
    bool OpenFolder(const std::string& folder) override;
};

// True when the text is a link the program may hand to the desktop: it starts
// with "http://", "https://", "mailto:" or "file://" and holds no control characters.
bool IsOpenableLink(const std::string& url);

}  // namespace tv
