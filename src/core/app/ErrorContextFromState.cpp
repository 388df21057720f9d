#include "app/ErrorContextFromState.h"

#include <algorithm>

#include "download/ServiceProfiles.h"

namespace tv {
namespace {

// Funds in a list text: its lines that hold anything but blanks.
long CountFunds(const std::string& listText) {
    long count = 0;
    bool lineHasText = false;
    for (const char c : listText) {
        if (c == '\r' || c == '\n') {
            if (lineHasText) ++count;
            lineHasText = false;
        } else if (c != ' ' && c != '\t') {
            lineHasText = true;
        }
    }
    return lineHasText ? count + 1 : count;
}

}  // namespace

ErrorContext MakeErrorContext(const Settings& settings, const DownloadRequest& request, const ProgramFolders& folders) {
    ErrorContext context;
    context.sDocumentsFolder = folders.sDocumentsFolder;
    context.sSettingsPath = folders.sSettingsPath;
    context.sWindowsVersion = folders.sWindowsVersion;
    context.language = settings.language;

    context.todayChecked = request.latestQuotes;
    context.historicChecked = request.historical;
    context.startYear = request.sStartYear;
    context.startMonth = request.sStartMonth;
    context.startDay = request.sStartDay;
    context.endYear = request.sEndYear;
    context.endMonth = request.sEndMonth;
    context.endDay = request.sEndDay;

    context.completeListChecked = request.bList;
    context.listCount = CountFunds(request.listText);
    context.selectedFund = request.sFund;

    if (const ServiceProfile* profile = OfferedProfileOf(request.source))
        context.sourceName = std::string(profile->displayName);
    context.bCmdLine = request.bCmdLine;

    for (std::string& secret : SettingsSecrets(settings))
        if (!secret.empty()) context.secrets.push_back(std::move(secret));
    return context;
}

}  // namespace tv
