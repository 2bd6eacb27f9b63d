/*
 * Stores Skein parameters as a map from type number to byte value. The map is filled through the
 * Builder, and build copies it into a SkeinParameters that has no setters. Builder::set refuses
 * the type numbers the hash reserves, and both classes wipe every value when destroyed. The
 * date-based setPersonalisation overloads write the date under a locale, join it with the email
 * address and distinguisher, and UTF-8 encode the result.
 */
#include "encengine/ciphers/threefish/SkeinParameters.h"

#include <ctime>
#include <iomanip>
#include <sstream>

#include "encengine/foundation/Exceptions.h"
#include "encengine/foundation/Strings.h"

namespace encengine {

namespace {

// Wipes each value in place so key and other secret bytes do not stay in released memory.
void wipeValues(SkeinParameters::Table& table) noexcept {
    for (auto& entry : table)
        secureWipe(entry.second);
}

// The date as YYYYMMDD in the local time zone, written under the locale.
std::u16string dateText(std::chrono::system_clock::time_point date, const std::locale& locale) {
    // localtime_r is the POSIX reentrant form: it writes into local rather than into a shared
    // static buffer.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::ostringstream out;
    out.imbue(locale);
    out << std::put_time(&local, "%Y%m%d");
    const std::string text = out.str();
    return Strings::fromUTF8ByteArray(ByteArray(text.begin(), text.end()));
}

}  // namespace

SkeinParameters::~SkeinParameters() {
    wipeValues(parameters);
}

// The returned pointer refers into this object's map and stays valid while the object lives.
const ByteArray* SkeinParameters::find(int type) const {
    const auto it = parameters.find(type);
    return it == parameters.end() ? nullptr : &it->second;
}

SkeinParameters::Builder::~Builder() {
    wipeValues(parameters);
}

SkeinParameters::Builder& SkeinParameters::Builder::set(int type, const ByteArray& value) {
    // Accepted types are 0, 5..47 and 49..62; for example 4 and 48 are refused, while 5 and 62 are
    // accepted.
    const bool callerType = type == PARAM_TYPE_KEY ||
                            (type > PARAM_TYPE_CONFIG && type < PARAM_TYPE_MESSAGE) ||
                            (type > PARAM_TYPE_MESSAGE && type < PARAM_TYPE_OUTPUT);
    if (!callerType)
        throw InvalidArgumentError("Parameter types must be in the range 0,5..47,49..62.");
    auto& slot = parameters[type];
    // The old bytes are wiped before the slot takes the new value.
    secureWipe(slot);
    slot = value;
    return *this;
}

SkeinParameters::Builder& SkeinParameters::Builder::setPersonalisation(
    std::chrono::system_clock::time_point date, const std::u16string& emailAddress,
    const std::u16string& distinguisher) {
    return setPersonalisation(date, std::locale::classic(), emailAddress, distinguisher);
}

SkeinParameters::Builder& SkeinParameters::Builder::setPersonalisation(
    std::chrono::system_clock::time_point date, const std::locale& locale,
    const std::u16string& emailAddress, const std::u16string& distinguisher) {
    // Single spaces separate the three parts, even when the email address or distinguisher is
    // empty.
    const std::u16string text = dateText(date, locale) + u" " + emailAddress + u" " + distinguisher;
    return set(PARAM_TYPE_PERSONALISATION, Strings::toUTF8ByteArray(text));
}

std::shared_ptr<SkeinParameters> SkeinParameters::Builder::build() const {
    // Uses new rather than make_shared because the constructor is private and reachable here only
    // from the nested Builder.
    return std::shared_ptr<SkeinParameters>(new SkeinParameters(parameters));
}

}  // namespace encengine
