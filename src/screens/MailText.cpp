/*
 * Fills mail text templates and words a remaining time in its largest whole unit, dropping the
 * rest: 90000 seconds reads as 1 day.
 */
#include "screens/MailText.h"

#include "core/TextManager.h"

#include <cmath>

namespace MailText {

std::string Format(std::string text, std::initializer_list<std::string> args) { return TextManager::Format(std::move(text), args); }

std::string RemainText(double seconds) {
    const TextManager* tm = TextManager::Instance();
    // Written as a negation so that NaN, too, reads as 0 minutes.
    if (!(seconds > 0)) return Format(tm->GetBundleText(610011), {"0"});
    long long days = static_cast<long long>(std::floor(seconds / 86400));
    if (days > 0) return Format(tm->GetBundleText(610009), {std::to_string(days)});
    long long hours = static_cast<long long>(std::floor(seconds / 3600));
    if (hours > 0) return Format(tm->GetBundleText(610010), {std::to_string(hours)});
    // Under an hour remains here: 3599 seconds give 59, and 59 seconds give 0.
    long long minutes = static_cast<long long>(std::fmod(seconds, 3600)) / 60;
    return Format(tm->GetBundleText(610011), {std::to_string(minutes)});
}

}  // namespace MailText
