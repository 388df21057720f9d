#pragma once
// Key filters for text boxes: called with the typed character code, they set
// it to 0 to refuse the key. They return true when the key is let through.

namespace tv {

// File names: backspace, digits, ASCII letters and "-_+(). @".
bool CheckFnameInput(int& keyAscii);

// Column numbers (digitsOnly): backspace, tab and digits only. Free text
// (not digitsOnly): everything except the comma and the digits.
bool CheckInputNumeric(int& keyAscii, bool digitsOnly);

}  // namespace tv
