/*
 * Tests the fund selector helpers. FundSelectorLines splits list text on CR LF or LF, drops empty
 * lines and sorts case-insensitively. FillFundSelector and AddToFundSelector keep the request's
 * items in that order and set the selected index. FundCode takes the text before the first comma.
 */
#include "model/FundSelector.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(FundSelectorTest, LinesAreSortedIgnoringCaseWithoutEmptyLines) {
    // "msft" sorts after "KO", so the sort ignores case; the empty line between CR LFs is dropped.
    EXPECT_EQ(FundSelectorLines("msft,Microsoft\r\n\r\nAAPL,Apple\nKO,Coca-Cola\r\n"),
              (std::vector<std::string>{"AAPL,Apple", "KO,Coca-Cola", "msft,Microsoft"}));
    EXPECT_TRUE(FundSelectorLines("A,b").empty());  // shorter than five characters: an empty list
}

TEST(FundSelectorTest, FillSelectsTheFirstAndAddKeepsTheOrder) {
    DownloadRequest request;
    request.listText = "MSFT,Microsoft\r\nAAPL,Apple";
    FillFundSelector(request);
    EXPECT_EQ(request.fundSelectorIndex, 0);
    // The added line goes to its sorted place, not the end.
    AddToFundSelector(request, "IBM,INTL BUSINESS MACHINES");
    EXPECT_EQ(request.fundSelectorItems,
              (std::vector<std::string>{"AAPL,Apple", "IBM,INTL BUSINESS MACHINES", "MSFT,Microsoft"}));
    request.listText.clear();
    FillFundSelector(request);
    // With no list text nothing is selected, and the index is -1.
    EXPECT_EQ(request.fundSelectorIndex, -1);
}

TEST(FundSelectorTest, CodeIsTheUntrimmedTextBeforeTheFirstComma) {
    EXPECT_EQ(FundCode("AAPL,Apple Inc"), "AAPL");
    EXPECT_EQ(FundCode("BRK B,Berkshire"), "BRK B");
    EXPECT_EQ(FundCode("VOD.L"), "VOD.L");
    // A line starting with a comma has an empty code.
    EXPECT_EQ(FundCode(",Nameless"), "");
}

}  // namespace
}  // namespace tv
