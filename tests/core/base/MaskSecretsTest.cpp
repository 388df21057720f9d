/*
 * Exercises three maskers of secret text. RemoveApiKeys works on settings text line by line. It
 * replaces each non-empty password or API key value with eight asterisks and writes LF and lone CR
 * line ends as CR LF. MaskSecretsInUrl hides the values of key and token query parameters and of
 * Authorization header credentials. MaskKnownSecrets replaces given secret strings wherever they
 * occur.
 */
#include "base/MaskSecrets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

TEST(RemoveApiKeys, MasksEveryKeyThatIsNotEmpty) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The mask is eight asterisks whatever the key length, so neither the value nor its length
    // shows: keys of 1, 7, 8 and 40 characters all become ********. An empty value stays empty,
    // and a last line without a line end keeps none.
    const std::vector<Case> cases = {
        {"Alpha Vantage API Key=\r\n", "Alpha Vantage API Key=\r\n"},
        {"Alpha Vantage API Key=1234567\r\n", "Alpha Vantage API Key=********\r\n"},
        {"Tiingo API key=x\r\n", "Tiingo API key=********\r\n"},
        {"Alpha Vantage API Key=12345678\r\n", "Alpha Vantage API Key=********\r\n"},
        {"Tiingo API key=0123456789abcdef0123456789abcdef01234567\r\n", "Tiingo API key=********\r\n"},
        {"EODHD API key=abcdefghij", "EODHD API key=********"},  // last line without line end
        {"x=1\nMarket Data API key=abcdefghij\n", "x=1\r\nMarket Data API key=********\r\n"},    // LF file
        {"x=1\rMarket Stack API key=abcdefghij\r", "x=1\r\nMarket Stack API key=********\r\n"},  // CR file
        {"Username=someone\r\nOpslagPad=/data/\r\n", "Username=someone\r\nOpslagPad=/data/\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoveApiKeys(c.in), c.out) << c.in;
}

TEST(RemoveApiKeys, MasksAnyNonEmptyPassword) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Only the first '=' ends the setting name. Everything after it, further '=' signs included,
    // is the password and is masked as a whole.
    const std::vector<Case> cases = {
        {"Password=\r\n", "Password=\r\n"},
        {"Password=x\r\n", "Password=********\r\n"},
        {"Password=a much longer secret=with=equals\r\n", "Password=********\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoveApiKeys(c.in), c.out) << c.in;
}

TEST(RemoveApiKeys, MasksEveryKeyOfAWholeSettingsText) {
    const std::string settings =
        "OpslagPad=/home/u/quotes/\r\nUsername=proxyuser\r\nPassword=hunter2\r\n"
        "Alpha Vantage API Key=AVKEY12345\r\nTiingo API key=TIINGOKEY123456\r\nMarket Data API key=short\r\n"
        "EODHD API key=\r\nDlSource=Tiingo\r\n";
    // Path, user name and source lines pass through, and the empty key line stays empty. Only
    // secret settings that hold a value change.
    const std::string masked = RemoveApiKeys(settings);
    EXPECT_EQ(masked,
              "OpslagPad=/home/u/quotes/\r\nUsername=proxyuser\r\nPassword=********\r\n"
              "Alpha Vantage API Key=********\r\nTiingo API key=********\r\nMarket Data API key=********\r\n"
              "EODHD API key=\r\nDlSource=Tiingo\r\n");
}

TEST(MaskSecretsInUrl, HidesKeyParametersAndTokenHeaders) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Parameter names are matched in several spellings and cases, but only as whole names, so
    // mytoken stays visible. The value ends at '&', '#' or a space, so the rest of the URL or
    // message survives. An empty value is left alone.
    const std::vector<Case> cases = {
        {"https://api.tiingo.com/tiingo/daily/AAPL/prices?startDate=2020-01-01&token=abc123def",
         "https://api.tiingo.com/tiingo/daily/AAPL/prices?startDate=2020-01-01&token=********"},
        {"https://x/query?function=TIME_SERIES_DAILY&symbol=IBM&apikey=DEMO1234&datatype=csv",
         "https://x/query?function=TIME_SERIES_DAILY&symbol=IBM&apikey=********&datatype=csv"},
        {"http://x/eod?access_key=K1&symbols=AAPL", "http://x/eod?access_key=********&symbols=AAPL"},
        {"http://x/eod/AAPL.US?API_TOKEN=K2#frag", "http://x/eod/AAPL.US?API_TOKEN=********#frag"},
        {"Cannot reach http://x/?api_key=K3 (timeout)", "Cannot reach http://x/?api_key=******** (timeout)"},
        {"http://x/?token=&a=1", "http://x/?token=&a=1"},                    // nothing to hide
        {"http://x/?mytoken=visible&b=2", "http://x/?mytoken=visible&b=2"},  // other parameter
        {"Authorization: Token 0123456789abcdef\r\nAccept: */*", "Authorization: Token ********\r\nAccept: */*"},
        {"authorization: bearer xyz", "authorization: bearer ********"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskSecretsInUrl(c.in), c.out) << c.in;
}

TEST(MaskKnownSecrets, HidesEveryOccurrenceAndShortValuesAsWholeWords) {
    EXPECT_EQ(MaskKnownSecrets("key ABCDEFGH and ABCDEFGH", {"ABCDEFGH"}), "key ******** and ********");
    // A short key is hidden where it stands alone, never cut out of a word.
    EXPECT_EQ(MaskKnownSecrets("a b c", {"a"}), "******** b c");
    EXPECT_EQ(MaskKnownSecrets("cat and a", {"a"}), "cat and ********");
    // The '=' and '&' around the short secret count as its word boundaries.
    EXPECT_EQ(MaskKnownSecrets("GET /eod?api_token=k9x&fmt=csv", {"k9x"}), "GET /eod?api_token=********&fmt=csv");
    EXPECT_EQ(MaskKnownSecrets("nothing", {""}), "nothing");
    // The longer secret wins where one holds the other.
    EXPECT_EQ(MaskKnownSecrets("x=ABCDEFGHIJ", {"ABCD", "ABCDEFGHIJ"}), "x=********");
}

}  // namespace
}  // namespace tv
