// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catalogs in and out of any exchange format: the one entry point the tool and the editor use.
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "Catalog.h"
#include "ExchangeFormat.h"
#include "Status.h"

namespace murvo::exchange {

// Writes `catalog`; a template format (.pot) leaves every target empty. `warnings` receives each
// text the format cannot carry as it is.
Status WriteExchange(std::ostream& out, const Catalog& catalog, ExchangeFormat format, const std::string& outName,
                     std::vector<std::string>& warnings, const ExchangeOptions& options = {});
// The same into a file, atomically.
Status WriteExchangeFile(const std::filesystem::path& file, const Catalog& catalog, ExchangeFormat format,
                         std::vector<std::string>& warnings, const ExchangeOptions& options = {});

// The same for a format given by its entry in a table of formats.
Status WriteExchangeFile(const std::filesystem::path& file, const Catalog& catalog, const ExchangeFormatEntry& format,
                         std::vector<std::string>& warnings, const ExchangeOptions& options = {});

// Reads a catalog in place of `catalog`, which stays as it was on failure.
Status ReadExchange(std::istream& in, ExchangeFormat format, const std::string& inName, Catalog& catalog,
                    std::vector<std::string>& warnings, const ExchangeOptions& options = {});
Status ReadExchangeFile(const std::filesystem::path& file, ExchangeFormat format, Catalog& catalog,
                        std::vector<std::string>& warnings, const ExchangeOptions& options = {});
Status ReadExchangeFile(const std::filesystem::path& file, const ExchangeFormatEntry& format, Catalog& catalog,
                        std::vector<std::string>& warnings, const ExchangeOptions& options = {});

}  // namespace murvo::exchange
