/*
 * Key filters that either let a typed code through untouched or set it to 0 through Refuse and
 * return false.
 */
#include "base/KeyFilters.h"

#include <string_view>

namespace tv {
namespace {

constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kComma = 44;
constexpr std::string_view kFileNameChars = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_+(). @";

bool IsDigit(int key) { return key >= '0' && key <= '9'; }

bool Refuse(int& keyAscii) {
    keyAscii = 0;
    return false;
}

}  // namespace

bool CheckFnameInput(int& keyAscii) {
    if (keyAscii == kBackspace) return true;
    // Codes outside 1 to 127 are refused before the cast to char, so a negative or wide code
    // cannot match a listed character.
    if (keyAscii > 0 && keyAscii < 128 && kFileNameChars.find(static_cast<char>(keyAscii)) != std::string_view::npos)
        return true;
    return Refuse(keyAscii);
}

bool CheckInputNumeric(int& keyAscii, bool digitsOnly) {
    if (digitsOnly) {
        if (keyAscii == kBackspace || keyAscii == kTab || IsDigit(keyAscii)) return true;
        return Refuse(keyAscii);
    }
    // In free-text mode the test is inverted: comma and digits are refused, and every other code
    // passes, backspace included.
    if (keyAscii == kComma || IsDigit(keyAscii)) return Refuse(keyAscii);
    return true;
}

}  // namespace tv
