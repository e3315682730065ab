/*
 * Turns "--set NAME=TEXT" arguments into normalised parameter values for an effect instance and
 * applies them. splitSetting cuts the argument, findByIdOrName picks the parameter, and
 * parameterValueFromText checks the text. To check it, the code asks the plug-in for its display
 * texts at normalised 0 and 1: numbers at both ends make a numeric parameter, otherwise it is
 * treated as a list of words. applySettings runs each setting in order through a setter the caller
 * passes in. No state is kept between calls; every lookup asks the effect for its parameter list
 * again.
 */
#include "ParameterTexts.h"

#include "ErrorReports.h"
#include "HostString.h"
#include "InstanceView.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace corvale::host
{

namespace
{
// A parameter shown in words has few steps; more are taken for a number.
constexpr int32_t kMaxWordSteps = 64;

std::string lowerCase(std::string text)
{
    // Each byte goes through unsigned char, because std::tolower takes only values that fit
    // unsigned char or EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(std::string_view text)
{
    // Text made only of spaces comes back empty.
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Lower case, without spaces and underscores: "Low Clean", "low_clean" and
// "LOWCLEAN" are one.
std::string looseName(const std::string& text)
{
    std::string loose;
    // Underscores and spaces are dropped and the rest is lower-cased, so "Low_Clean " becomes
    // "lowclean".
    for (const unsigned char c : text)
        if (c != '_' && std::isspace(c) == 0)
            loose += static_cast<char>(std::tolower(c));
    return loose;
}

std::string numberText(double value)
{
    char text[32];
    // "%g" keeps at most six significant digits, so 12.5 prints "12.5" and 1000000 prints "1e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The (id, name) of each of the effect's parameters, in its order.
std::vector<std::pair<std::string, std::string>> parameterNames(EffectInstance& effect)
{
    // If the call leaves count untouched, it stays 0 and the list comes back empty.
    int32_t count = 0;
    effect->GetNumberOfParameters(&count);
    std::vector<std::pair<std::string, std::string>> names;
    for (int32_t i = 0; i < count; ++i)
    {
        HostString id, name;
        // An index that gives no id is skipped, so positions in the result need not match the
        // plug-in's indices.
        if (effect->GetParameterIDFromIndex(i, &id) != AAX_SUCCESS)
            continue;
        effect->GetParameterName(id.Get(), &name);
        names.emplace_back(id.text(), name.text());
    }
    return names;
}
} // namespace

std::optional<std::pair<double, std::string>> numberAndRest(const std::string& text)
{
    const std::string number = trimmed(text);
    const char* begin = number.data();
    const char* const end = begin + number.size();
    if (begin != end && *begin == '+')
        ++begin; // from_chars takes a minus sign only
    // A leading minus is stepped over only when no '+' came before it, so "+-3" fails the digit
    // test below. Requiring a digit or '.' also refuses "inf", "nan" and "-inf", which from_chars
    // would accept. Trace of "+12.5 %": the '+' is skipped, from_chars stops at the space, and the
    // rest trims to "%".
    const char* first = begin != end && *begin == '-' && begin == number.data() ? begin + 1 : begin;
    if (first == end || !(std::isdigit(static_cast<unsigned char>(*first)) != 0 || *first == '.'))
        return std::nullopt;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // Out-of-range text such as "1e999" gives result_out_of_range and is refused.
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return std::make_pair(value, trimmed(std::string_view(stop, static_cast<size_t>(end - stop))));
}

const CommandOption kSetOption = {
    "set", "NAME=TEXT",
    "sets a parameter; repeat it for more. NAME is the parameter's id or\n"
    "                    name, case, spaces and underscores aside when that names one\n"
    "                    parameter (describe lists them). TEXT is a number within the\n"
    "                    parameter's range, with or without its unit (\"Low Clean=70\",\n"
    "                    \"mix=70 %\"), or On, Off, 1 or 0 for the master bypass. The\n"
    "                    settings apply in their order: of two for one parameter, the\n"
    "                    later wins\n"};

Setting splitSetting(const std::string& setting)
{
    // The split is at the first '=', so "a=b=c" gives the name "a" and the text "b=c". An empty
    // name is refused here; an empty text passes and is judged later.
    const size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError("--set needs NAME=TEXT, not \"" + setting + "\"");
    return {setting.substr(0, equals), setting.substr(equals + 1)};
}

size_t findByIdOrName(const std::vector<std::pair<std::string, std::string>>& entries,
                      const std::string& typed, const std::string& kind)
{
    // Precedence: an exact id beats an exact name, which beats a loose match. Among exact
    // duplicates the first entry wins.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].first == typed)
            return i;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].second == typed)
            return i;
    const std::string loose = looseName(typed);
    std::vector<size_t> fitting;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!loose.empty() && (looseName(entries[i].first) == loose || looseName(entries[i].second) == loose))
            fitting.push_back(i);
    if (fitting.size() == 1)
        return fitting.front();

    const auto listed = [&](const std::vector<size_t>& which)
    {
        std::string list;
        for (const size_t i : which)
            list += (list.empty() ? "" : ", ") + entries[i].first + " (\"" + entries[i].second + "\")";
        return list;
    };
    if (!fitting.empty())
        throw std::runtime_error(kind + " \"" + typed + "\" is ambiguous: it may be " + listed(fitting));
    // Nothing fits, so every entry is listed. With no entries the list is empty.
    std::vector<size_t> all(entries.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    throw std::runtime_error("unknown " + kind + " \"" + typed + "\"; valid: " + listed(all));
}

ParameterValue parameterValueFromText(EffectInstance& effect, const std::string& idOrName,
                                      const std::string& text)
{
    const auto parameters = parameterNames(effect);
    const auto& parameter = parameters[findByIdOrName(parameters, idOrName, "parameter")];
    const std::string& id = parameter.first;
    const std::string& name = parameter.second;
    const auto refused = [&](const std::string& reason)
    { return std::runtime_error(name + " cannot be set to \"" + text + "\": " + reason); };
    // Asks the plug-in for its display text of a normalised value, at most 32 characters; the
    // call's result is not checked.
    const auto shown = [&](double normalized)
    {
        HostString own;
        effect->GetParameterStringFromValue(id.c_str(), normalized, &own, 32);
        return own.text();
    };
    int32_t steps = 0;
    effect->GetParameterNumberOfSteps(id.c_str(), &steps);

    // "Off"/"On" at the ends is not a number, so such a parameter takes the word path below.
    const auto low = numberAndRest(shown(0.0)), high = numberAndRest(shown(1.0));
    if (low && high)
    {
        // A number: the plug-in's texts may carry the unit, else its face does.
        std::string unit = !high->second.empty() ? high->second : low->second;
        if (const FaceControl* control = faceControl(id); unit.empty() && control != nullptr)
            unit = control->unit;
        // min/max allows for a plug-in whose displayed number falls as the normalised value rises.
        const double lowest = std::min(low->first, high->first), highest = std::max(low->first, high->first);
        const std::string range = "it takes a number from " + numberText(lowest) + " to " +
                                  numberText(highest) + (unit.empty() ? "" : " " + unit);
        const auto typed = numberAndRest(text);
        // The unit is compared ignoring case, so "70%" and "70 %" both pass for unit "%". When
        // there is no unit, any trailing text is refused.
        if (!typed || (!typed->second.empty() && lowerCase(typed->second) != lowerCase(unit)))
            throw refused(range);
        if (!(typed->first >= lowest && typed->first <= highest))
            throw refused(range);

        // The plug-in's own reading, which must be the number typed, up to
        // the parameter's steps.
        double value = 0.0;
        if (effect->GetParameterValueFromString(id.c_str(), &value, HostString(text)) != AAX_SUCCESS ||
            !(value >= 0.0 && value <= 1.0))
            throw refused("the plug-in does not read it");
        const std::string read = shown(value);
        const auto readNumber = numberAndRest(read);
        // Tolerance is half a step plus a tiny share of the range. With range 0 to 100 and 101
        // steps, step is 1, so 70 read back as 70.4 passes and 70.6 does not. With one step or
        // fewer, only the tiny share remains.
        const double step = steps > 1 ? (highest - lowest) / (steps - 1) : 0.0;
        if (!readNumber || std::abs(readNumber->first - typed->first) > step / 2 + (highest - lowest) * 1e-9)
            throw refused("the plug-in reads it as " + read);
        return {id, name, value};
    }

    // Words, one for each step.
    if (steps < 2 || steps > kMaxWordSteps)
        throw refused("the plug-in shows no values for it to check the text against");
    std::vector<std::string> words;
    for (int32_t i = 0; i < steps; ++i)
        words.push_back(shown(static_cast<double>(i) / (steps - 1)));
    const auto typed = numberAndRest(text);
    // A bare step index also matches, compared exactly, so "1", "1.0" and "1e0" all pick step 1.
    // The first matching step wins.
    for (int32_t i = 0; i < steps; ++i)
        if (lowerCase(trimmed(text)) == lowerCase(words[i]) ||
            (typed && typed->second.empty() && typed->first == static_cast<double>(i)))
            return {id, name, static_cast<double>(i) / (steps - 1)};
    std::string list;
    for (int32_t i = 0; i < steps; ++i)
        list += (i == 0 ? "" : i + 1 == steps ? " or " : ", ") + words[i];
    throw refused("it takes " + list + " (or " +
                  (steps == 2 ? "0 or 1" : "0 to " + std::to_string(steps - 1)) + ")");
}

void applySettings(EffectInstance& effect, const std::vector<Setting>& settings,
                   const std::function<AAX_Result(const std::string& id, double normalized)>& set)
{
    // Settings run strictly in order and stop at the first failure, leaving earlier ones applied.
    // Each one looks its parameter up again.
    for (const auto& [idOrName, text] : settings)
    {
        const ParameterValue value = parameterValueFromText(effect, idOrName, text);
        if (const AAX_Result result = set(value.id, value.normalized); result != AAX_SUCCESS)
            throw std::runtime_error(value.name + " cannot be set to \"" + text +
                                     "\": the plug-in refused it (error " + std::to_string(result) + ")");
    }
}

} // namespace corvale::host
