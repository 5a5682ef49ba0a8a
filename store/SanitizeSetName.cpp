/*
 * Maps a name unit by unit; recovery also uses it as a test, accepting only names it leaves
 * unchanged.
 */
#include "store/SanitizeSetName.h"

namespace {

bool IsKeptBelow0100(char16_t unit) {
    // The gaps at 0x00D7 and 0x00F7 exclude the multiplication and division signs.
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'a' && unit <= u'z') || unit == 0x00B2 || unit == 0x00B3 || unit == 0x00B9 ||
           (unit >= 0x00C0 && unit <= 0x00D6) || (unit >= 0x00D8 && unit <= 0x00F6) ||
           (unit >= 0x00F8 && unit <= 0x00FF);
}

}  // namespace

std::u16string SanitizeSetName(const std::u16string& name, SystemOperations& system) {
    std::u16string sanitized = name;
    for (char16_t& unit : sanitized) {
        const bool kept =
            unit < 0x0100 ? IsKeptBelow0100(unit) : unit != 0xFFFF && system.IsLetterOrDigit(unit);
        // An underscore is not kept either but becomes itself, so a second pass changes nothing.
        if (!kept) {
            unit = u'_';
        }
    }
    return sanitized;
}
