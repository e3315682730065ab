#pragma once
// INFO lists of text tags as the tests put them into WAV files, and long
// texts for them.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// INFO entries by libsndfile's string id (SF_STR_TITLE, ...), in file order.
using InfoEntries = std::vector<std::pair<int, std::string>>;

// A LIST chunk's body of INFO entries, each text with its zero byte; `big`
// for RIFX.
std::string infoBody(const InfoEntries& entries, bool big);

// A LIST chunk of INFO entries.
std::string infoList(const InfoEntries& entries, bool big);

// A text of `length` characters that shows where a part of it went missing.
std::string longText(size_t length, char first);
