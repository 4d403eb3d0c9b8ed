#pragma once
#include "data/records/MAIL_DATA.h"

#include <initializer_list>
#include <string>

// Texts shared by the mailbox, its slots and the mail popup.
namespace MailText {
// TextManager::Format: the arguments in place of "{0}", "{1}", ..., particles fitted.
std::string Format(std::string text, std::initializer_list<std::string> args);
// Remaining time as whole days, else hours, else minutes; `seconds` ≤ 0 reads as 0 minutes.
std::string RemainText(double seconds);
}  // namespace MailText
