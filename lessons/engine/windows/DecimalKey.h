#pragma once

// The numeric keypad's decimal key in the lessons' number fields. The keyboard layout decides
// what that key types ("." on most layouts), whatever the user's locale; in ru_RU the fields
// take a comma, and the key typed a character the answer check then refused. In these fields
// the key types the locale's decimal separator; the rule by which the answer is read is not
// changed, and every other key types what it always did.

class QLineEdit;

namespace lessons {

void TypeLocaleSeparatorFromKeypad(QLineEdit* field);

} // namespace lessons
