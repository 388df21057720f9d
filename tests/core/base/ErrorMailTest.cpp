#include "base/ErrorMail.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

const ProgramVersion kVersion{"tallyvane", 1, 2, 3, ""};

TEST(MakeErrorMailLink, EnglishSubjectGreetingAndEntry) {
    const std::string link = MakeErrorMailLink("Line one\r\nLine two\r\n", SupportContact{}, kVersion, "English");
    EXPECT_EQ(link,
              "mailto:support@tallyvane.invalid?subject=Error%20in%20Tallyvane%201.2.3"
              "&body=Hi%20Tallyvane%20support%2C%0D%0A%0D%0AAn%20error%20occurred%20in%20Tallyvane.%20"
              "This%20is%20the%20error%3A%0D%0A%0D%0ALine%20one%0D%0ALine%20two%0D%0A");
}

TEST(MakeErrorMailLink, DutchSubjectAndGreeting) {
    SupportContact contact;
    contact.givenName = "Team";
    const std::string link = MakeErrorMailLink("x", contact, kVersion, "Nederlands");
    EXPECT_EQ(link,
              "mailto:support@tallyvane.invalid?subject=Foutmelding%20in%20Tallyvane%201.2.3"
              "&body=Hallo%20Team%2C%0D%0A%0D%0AEr%20is%20een%20fout%20in%20Tallyvane%20opgetreden.%20"
              "Dit%20is%20de%20melding%3A%0D%0A%0D%0Ax");
}

TEST(MakeErrorMailLink, TextFromTheEntryCannotAddFieldsToTheLink) {
    // An error description is outside text: "&cc=" or "#" must stay inside the body.
    const std::string link =
        MakeErrorMailLink("Error: 5; bad&cc=someone@example.com#x?y=1 100%", SupportContact{}, kVersion, "English");
    const auto body = link.find("&body=");
    ASSERT_NE(body, std::string::npos);
    const std::string rest = link.substr(body + 6);
    EXPECT_EQ(rest.find_first_of("&#?= "), std::string::npos) << rest;
    EXPECT_NE(rest.find("bad%26cc%3Dsomeone%40example.com%23x%3Fy%3D1%20100%25"), std::string::npos);
}

TEST(MakeErrorMailLink, LongEntriesAreCutWithoutBreakingAnEscape) {
    const std::string entry(5000, '\n');  // every byte becomes "%0A"
    for (std::size_t limit : {std::size_t{400}, std::size_t{401}, std::size_t{402}}) {
        const std::string link = MakeErrorMailLink(entry, SupportContact{}, kVersion, "English", limit);
        EXPECT_LE(link.size(), limit);
        EXPECT_TRUE(link.ends_with("%0D%0A%5B...%5D")) << link;
        for (std::size_t i = 0; i < link.size(); ++i) {
            if (link[i] == '%') {
                ASSERT_LT(i + 2, link.size());
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(link[i + 1])) &&
                            std::isxdigit(static_cast<unsigned char>(link[i + 2])));
            }
        }
    }
}

}  // namespace
}  // namespace tv
