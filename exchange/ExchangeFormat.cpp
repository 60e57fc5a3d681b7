// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFormat.h"

#include <string>

#include "AsciiCase.h"

namespace murvo::exchange {

namespace {

struct FormatWord {
    std::string_view word;
    ExchangeFormat format;
};

constexpr FormatWord kFormatWords[] = {
    {"po", ExchangeFormat::kPo},   {"pot", ExchangeFormat::kPot},   {"csv", ExchangeFormat::kCsv},
    {"tsv", ExchangeFormat::kTsv}, {"xlf", ExchangeFormat::kXliff}, {"xliff", ExchangeFormat::kXliff},
};

}  // namespace

std::optional<ExchangeFormat> ExchangeFormatOfName(std::string_view name) {
    for (const FormatWord& each : kFormatWords) {
        std::string extension(".");
        extension += each.word;
        if (EndsWithIgnoringCase(name, extension)) return each.format;
    }
    return std::nullopt;
}

std::optional<ExchangeFormat> ParseExchangeFormat(std::string_view word) {
    for (const FormatWord& each : kFormatWords)
        if (word == each.word) return each.format;
    return std::nullopt;
}

}  // namespace murvo::exchange
