/*
 * Builds LIST chunks of INFO text tags for test WAV files, big-endian when big, by wrapping each
 * tag's text in chunk(). It also makes long texts in a pattern that shows where part of them went
 * missing.
 */
#include "InfoLists.h"

#include "WavTestFiles.h"

#include <sndfile.h>

#include <map>

namespace
{
// The INFO ids of libsndfile's string ids.
const std::map<int, std::string> kInfoIds{
    {SF_STR_TITLE, "INAM"},  {SF_STR_COPYRIGHT, "ICOP"},   {SF_STR_SOFTWARE, "ISFT"},
    {SF_STR_ARTIST, "IART"}, {SF_STR_COMMENT, "ICMT"},     {SF_STR_DATE, "ICRD"},
    {SF_STR_ALBUM, "IPRD"},  {SF_STR_TRACKNUMBER, "ITRK"}, {SF_STR_GENRE, "IGNR"}};
} // namespace

std::string infoBody(const InfoEntries& entries, bool big)
{
    std::string body = "INFO";
    for (const auto& [kind, text] : entries)
        body += chunk(kInfoIds.at(kind), text + '\0', big);
    return body;
}

std::string infoList(const InfoEntries& entries, bool big)
{
    return chunk("LIST", infoBody(entries, big), big);
}

std::string longText(size_t length, char first)
{
    std::string text(length, ' ');
    // Each letter is 7 places after the one before it, modulo 26, so a first of 'a' gives
    // "ahovc…". Because 7 and 26 share no factor, the pattern repeats only every 26 characters.
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + (static_cast<size_t>(first - 'a') + i * 7) % 26);
    return text;
}
