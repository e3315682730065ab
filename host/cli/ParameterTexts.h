#pragma once
// Parameters set from text, as --set gives them: found by id or name, and
// their values read from text as the plug-in would read them, and checked.

#include "CommandOptions.h"
#include "EffectInstance.h"

#include "AAX.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvale::host
{

// --set NAME=TEXT, which render and screenshot share.
extern const CommandOption kSetOption;

// A decimal number at the start of the text (spaces around it aside) and
// the rest of the text without its spaces ("12.5 %" is 12.5 and "%"). The
// number may have a sign, a point and an exponent; "inf", "nan",
// hexadecimal and numbers beyond the double range are none.
std::optional<std::pair<double, std::string>> numberAndRest(const std::string& text);

// A parameter's id or name and a text for it, from "--set NAME=TEXT".
using Setting = std::pair<std::string, std::string>;

// "--set NAME=TEXT" split at the first '='; throws UsageError when it is not that.
Setting splitSetting(const std::string& setting);

// The index of the entry, among (id, name) pairs, that `typed` names: its id
// or name exactly, else its id or name ignoring case, spaces and underscores
// when that fits one entry only. Throws std::runtime_error naming the `kind`
// of entry ("parameter") when none fits (listing the valid ones) or several do.
size_t findByIdOrName(const std::vector<std::pair<std::string, std::string>>& entries,
                      const std::string& typed, const std::string& kind);

// A parameter and a normalised value for it.
struct ParameterValue
{
    std::string id;
    std::string name;
    double normalized = 0.0;
};

// The parameter that `idOrName` names (see findByIdOrName) and the value that
// `text` sets it to, as the plug-in reads the text, when the text says just
// that: a number within the parameter's range, with or without its unit
// ("70", " 70", "70 %", "70%", "1e1"), or, for a parameter the plug-in shows
// in words (a switch's "Off" and "On"), one of its words in any case or the
// word's step number ("0", "1"). Anything else is refused, though the
// plug-in's own conversion would read it as something: a number out of
// range (which it clamps), trailing characters (which it ignores), a text
// without a number (which it reads as 0). Throws std::runtime_error naming
// the parameter's range and unit, or its words.
ParameterValue parameterValueFromText(EffectInstance& effect, const std::string& idOrName,
                                      const std::string& text);

// Applies each setting in order: reads it with parameterValueFromText and
// sets the value through `set`, which answers the plug-in's result. Throws
// std::runtime_error for a setting that cannot be read or is refused.
void applySettings(EffectInstance& effect, const std::vector<Setting>& settings,
                   const std::function<AAX_Result(const std::string& id, double normalized)>& set);

} // namespace corvale::host
