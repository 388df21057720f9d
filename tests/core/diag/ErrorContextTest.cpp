/*
 * Checks how MakeErrorContext builds its context from settings, request and folders, and which
 * link texts IsOpenableLink lets through to the desktop.
 */
#include "app/ErrorContextFromState.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"

#include <gtest/gtest.h>

#include "system/PlatformServices.h"

namespace tv {
namespace {

TEST(MakeErrorContext, TakesChoicesSourcesAndSecretsFromTheState) {
    Settings settings;
    settings.language = "Nederlands";
    settings.Account(kTiingoSource).apiKey = "tiingo-key-123";
    settings.strPassword = "proxy-pass";
    DownloadRequest request;
    request.historical = true;
    request.bList = true;
    // The list has four lines, one of them blank, with mixed CRLF and LF ends; the count of 3
    // below shows the blank line is not counted.
    request.listText = "AAPL,Apple Inc\r\n\r\nMSFT,Microsoft\nIBM,IBM";
    request.source = kMarketstackSource;
    request.bCmdLine = true;
    ProgramFolders folders;
    folders.sDocumentsFolder = "/home/u/Documents/";
    folders.sSettingsPath = "/home/u/.config/tallyvane/settings.ini";

    const ErrorContext context = MakeErrorContext(settings, request, folders);
    EXPECT_EQ(context.listCount, 3);
    EXPECT_EQ(MakeSourceLine(context), "Source = Market Stack");
    EXPECT_TRUE(context.bCmdLine);
    EXPECT_EQ(context.language, "Nederlands");
    EXPECT_EQ(context.sDocumentsFolder, folders.sDocumentsFolder);
    // Both secrets are collected in this order: the Tiingo API key first, then the proxy password.
    EXPECT_EQ(context.secrets, (std::vector<std::string>{"tiingo-key-123", "proxy-pass"}));
}

TEST(IsOpenableLink, OnlyWebMailAndFileLinksReachTheDesktop) {
    EXPECT_TRUE(IsOpenableLink("https://tallyvane.invalid"));
    EXPECT_TRUE(IsOpenableLink("mailto:support@tallyvane.invalid?subject=x"));
    // The scheme is matched whatever its case.
    EXPECT_TRUE(IsOpenableLink("HTTP://example.invalid/"));
    EXPECT_FALSE(IsOpenableLink("--help"));
    EXPECT_FALSE(IsOpenableLink("/usr/bin/xterm"));
    EXPECT_FALSE(IsOpenableLink("javascript:alert(1)"));
    // The https start does not make this link acceptable; the embedded line break is enough to
    // refuse it.
    EXPECT_FALSE(IsOpenableLink("https://x/\nsecond line"));
}

}  // namespace
}  // namespace tv
