/*
 * Upper-cases ASCII letters only, then compares the whole name, so "nul" matches and "nul.mp3"
 * does not.
 */
#include "text/DeviceNames.h"

namespace {

char16_t AsciiUpper(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? unit - 32 : unit;
}

bool IsDeviceDigit(char16_t unit) {
    return (unit >= u'1' && unit <= u'9') || unit == 0x00B9 || unit == 0x00B2 || unit == 0x00B3;
}

}  // namespace

bool IsReservedDeviceName(const std::u16string& name) {
    std::u16string upper;
    for (char16_t unit : name) {
        upper += AsciiUpper(unit);
    }
    if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL") {
        return true;
    }
    // The length test comes first, so upper[3] exists: "com1" matches, "COM" and "COM10" do not.
    return upper.size() == 4 && (upper.starts_with(u"COM") || upper.starts_with(u"LPT")) &&
           IsDeviceDigit(upper[3]);
}
