// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exchange file formats and how a file's name or an option names them.
#include <optional>
#include <string_view>

namespace murvo::exchange {

enum class ExchangeFormat { kPo, kPot, kCsv, kTsv, kXliff };

// By the name's extension: .po, .pot, .csv, .tsv, .xlf or .xliff, in any case.
std::optional<ExchangeFormat> ExchangeFormatOfName(std::string_view name);
// By a word: po, pot, csv, tsv, xlf or xliff.
std::optional<ExchangeFormat> ParseExchangeFormat(std::string_view word);

}  // namespace murvo::exchange
