/*
 * Converts floating-point numbers to and from text, through the standard library where it offers
 * that and through the portable versions elsewhere. Portable reading first finds where the number
 * ends by its own grammar, then lets strtof or strtod compute the value of just that part.
 * Portable writing tries growing precisions until the text reads back as the same value, then lays
 * those digits out both ways and keeps the shorter. Both directions report failure through the
 * returned error code and do not throw one of their own.
 */
#include "engine/platform/numbers.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace kb {

namespace portable {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Tests for a prefix, so more text may follow the word. word must be lower case, as only the input
// is folded.
bool matchesNoCase(const char* p, const char* last, const char* word) {
    for (; *word; ++p, ++word) {
        if (p == last) return false;
        const char c = (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
        if (c != *word) return false;
    }
    return true;
}

// The end of the longest number at `first` in std::from_chars's general format; `first` if none.
const char* numberEnd(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    // The longer word goes first; otherwise "infinity" would match as "inf" and leave "inity"
    // unread.
    if (matchesNoCase(p, last, "infinity")) return p + 8;
    if (matchesNoCase(p, last, "inf")) return p + 3;
    if (matchesNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last &&
                   (isDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_'))
                ++q;
            // The bracketed part counts only when it is closed: "nan(a1)" is taken whole, while
            // "nan(a1" ends after "nan".
            if (q != last && *q == ')') p = q + 1;
        }
        return p;
    }
    int digits = 0;
    while (p != last && isDigit(*p)) ++p, ++digits;
    if (p != last && *p == '.') {
        const char* q = p + 1;
        while (q != last && isDigit(*q)) ++q, ++digits;
        // The point belongs to the number if there is a digit on either side, so "5." and ".5" are
        // taken whole and "." alone is no number.
        if (digits > 0) p = q;
    }
    if (digits == 0) return first;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        // An exponent needs at least one digit. In "1e+" p is still after the 1, so the number is
        // "1" and the rest is left to the caller.
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

// On failure value is left untouched. The returned pointer is first when there is no number, and
// the end of the number when it is out of range, so a caller can step over it.
template <typename T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
    const char* end = numberEnd(first, last);
    if (end == first) return {first, std::errc::invalid_argument};
    // strtof and strtod need a terminated string, and the range need not have one. The copy also
    // stops them from reading forms that numberEnd rejects, such as hexadecimal: "0x10" arrives as
    // "0".
    const std::string text(first, end);
    // The conversion sets errno only on failure, so an older ERANGE would be mistaken for a new
    // one.
    errno = 0;
    char* stop = nullptr;
    const T v = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.c_str(), &stop))
                                           : static_cast<T>(std::strtod(text.c_str(), &stop));
    // ERANGE can also be set for a tiny subnormal result that is still usable, so only an infinity
    // or a zero counts as out of range.
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {end, std::errc::result_out_of_range};
    value = v;
    return {end, std::errc()};
}

template <typename T>
bool readsBack(const char* text, T v) {
    // A float must be read back as a float: 0.1f widened to double is not 0.1, yet the text
    // "1e-01" gives exactly 0.1f again.
    return sizeof(T) == sizeof(float) ? std::strtof(text, nullptr) == static_cast<float>(v)
                                      : std::strtod(text, nullptr) == static_cast<double>(v);
}

// printf's %e and %f (C locale) for the fewest significant digits that read back, the shorter of the
// two (fixed on a tie): what std::to_chars writes without a format.
template <typename T>
std::to_chars_result format(char* first, char* last, T value) {
    char out[400];
    if (std::isnan(value)) {
        std::snprintf(out, sizeof out, "%s", std::signbit(value) ? "-nan" : "nan");
    } else if (std::isinf(value)) {
        std::snprintf(out, sizeof out, "%s", value < 0 ? "-inf" : "inf");
    } else if (value == 0) {
        // Zero has its own branch because -0.0 < 0 is false, and the sign test used for other
        // values would lose the minus.
        std::snprintf(out, sizeof out, "%s", std::signbit(value) ? "-0" : "0");
    } else {
        const double v = static_cast<double>(value);
        // 9 significant digits identify any float and 17 any double, so the loop finds a match by
        // then.
        const int most = sizeof(T) == sizeof(float) ? 9 : 17;
        char sci[64];
        int precision = 1;
        for (; precision <= most; ++precision) {
            std::snprintf(sci, sizeof sci, "%.*e", precision - 1, v);
            if (readsBack(sci, value)) break;
        }
        // The digits and the exponent of the shortest one.
        const char* e = std::strchr(sci, 'e');
        const int exponent = std::atoi(e + 1);
        std::string digits;
        for (const char* p = sci; p != e; ++p)
            if (isDigit(*p)) digits += *p;
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        const std::string sign = v < 0 ? "-" : "";
        // Scientific: d[.ddd]e±XX.
        std::string scientific = sign + digits.substr(0, 1);
        if (digits.size() > 1) scientific += "." + digits.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        scientific += ex;
        // Fixed: the same digits placed by the exponent.
        std::string fixed = sign;
        const int n = static_cast<int>(digits.size());
        // The exponent places the point: digits 12345 with exponent 3 give 1234.5, digit 1 with
        // exponent 5 gives 100000, and digits 12 with exponent -4 give 0.00012.
        if (exponent >= 0) {
            if (exponent + 1 >= n) {
                fixed += digits + std::string(static_cast<std::size_t>(exponent + 1 - n), '0');
            } else {
                fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                         digits.substr(static_cast<std::size_t>(exponent + 1));
            }
        } else {
            fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        // 100000 takes six characters and 1e+05 five, so scientific wins; 0.00012 and 1.2e-04 both
        // take seven, so fixed does.
        const std::string& best = fixed.size() <= scientific.size() ? fixed : scientific;
        std::snprintf(out, sizeof out, "%s", best.c_str());
    }
    const std::size_t len = std::strlen(out);
    // Checked before copying, so a buffer that is too small is left as it was. No terminator is
    // written; the returned pointer marks the end of the text.
    if (static_cast<std::size_t>(last - first) < len) return {last, std::errc::value_too_large};
    std::memcpy(first, out, len);
    return {first + len, std::errc()};
}

}  // namespace

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return parse(first, last, value);
}
std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return parse(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, double value) {
    return format(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, float value) {
    return format(first, last, value);
}

}  // namespace portable

#if defined(__cpp_lib_to_chars)
std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
#else
std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return portable::fromChars(first, last, value);
}
std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return portable::fromChars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, double value) {
    return portable::toChars(first, last, value);
}
std::to_chars_result toChars(char* first, char* last, float value) {
    return portable::toChars(first, last, value);
}
#endif

}  // namespace kb
