// Feeds arbitrary command lines to the unattended start: every input line is
// one program argument. The clock is fixed, and the list and documents
// folders (Parameters.txt) lie in a scratch folder.
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "download/services/tiingo/Tiingo.h"
#include "download/services/marketstack/Marketstack.h"
#include "download/services/marketdata/MarketData.h"
#include "download/services/eodhd/Eodhd.h"
#include "download/services/alphavantage/AlphaVantage.h"
#include "app/CommandLine.h"
#include "app/CommandLineRequest.h"
#include "base/DayNumber.h"
#include "model/Folders.h"

// Each input runs alone: the scratch folder is emptied, refilled with a three-fund list, and
// handed to both the command-line check and the parse.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Clearing first keeps files written for an earlier input from changing how this one runs.
    fuzz::ClearScratchFolder();
    const std::string folder = fuzz::ScratchFolder();
    std::filesystem::create_directory(folder + "lists");
    std::filesystem::create_directory(folder + "docs");
    {
        // The settings below name this file as the last used list, so the parse finds it in the
        // lists folder.
        std::ofstream list(folder + "lists/Dow List.csv", std::ios::binary);
        list << "AAPL,Apple Inc\r\nMSFT,Microsoft Corp\r\nVOD.L,Vodafone Group";
    }
    tv::ProgramFolders folders;
    folders.dataFolder = folder;
    folders.sSettingsPath = folder + "settings.ini";
    folders.sDownloadListPath = folder + "lists/";
    folders.sDocumentsFolder = folder + "docs/";
    folders.sSystemTempFolder = folder;
    tv::Settings settings;
    settings.storageFolder = folder;
    settings.temporaryFolder = folder;
    // All five sources get the same non-empty key.
    settings.Account(tv::kTiingoSource).apiKey = settings.Account(tv::kAlphaVantageSource).apiKey =
        settings.Account(tv::kMarketDataSource).apiKey = "KEY";
    settings.Account(tv::kMarketstackSource).apiKey = settings.Account(tv::kEodhdSource).apiKey = "KEY";
    settings.choices.lastUsedList = "Dow List.csv";

    std::vector<std::string> args;
    std::string argument;
    // Every newline byte ends one argument: "a\nb" gives "a" and "b", and "a\n" gives "a" and an
    // empty last argument, kept by the push after the loop.
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            args.push_back(argument);
            argument.clear();
        } else {
            argument += static_cast<char>(data[i]);
        }
    }
    args.push_back(argument);

    tv::NullErrorSink errors;
    // The check's result is ignored, so the parse below runs on every input too.
    tv::ValidateCommandLine(tv::JoinCommandLine(args), errors);
    tv::DownloadRequest request;
    tv::SilentUserInterface ui;
    // The clock is fixed to 4 March 2024, so each run of one input parses against the same day.
    tv::ParseCommandLineRequest(args, settings, folders, request, ui, errors,
                                [] { return tv::DayNumberFromCivil(2024, 3, 4); });
    return 0;
}
