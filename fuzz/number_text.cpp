// Number text read without regard to the locale. The leading-number reader
// must agree with strtod in the C locale; a number that reads whole must
// read back from the text it is written as.
#include "framework/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

using namespace morvane::framework;

namespace {

void checkLeadingDouble(std::string_view text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string terminated(text.substr(0, text.find('\0')));
    char* end = nullptr;
    const double expected = strtod_l(terminated.c_str(), &end, cLocale);
    const auto expectedUsed = static_cast<std::size_t>(end - terminated.c_str());

    // The reader stops at a NUL as strtod does; it gets the bytes as they are.
    std::size_t used = 0;
    const double value = parseLeadingDouble(text, &used);
    const bool sameValue = std::isnan(expected) ? std::isnan(value) : value == expected;
    if (used != expectedUsed || !sameValue)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkLeadingDouble(text);

    std::size_t used = 0;
    parseLeadingInteger(text, &used);
    if (used > text.size())
        std::abort();

    if (const std::optional<double> value = parseDouble(text)) {
        if (parseDouble(formatShortest(*value)) != *value)
            std::abort();
        formatGeneral(*value, 17);
        formatFixed(*value, 6);
    }
    if (const std::optional<std::int32_t> value = parseInt32(text)) {
        if (parseInt32(formatInteger(*value)) != *value)
            std::abort();
    }
    return 0;
}
