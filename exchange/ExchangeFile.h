// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catalogs in and out of any exchange format: the one entry point the tool and the editor use.
// Each read gives its units to a sink and each write takes them from a source as it goes; the
// forms on a whole Catalog are these on one held in memory.
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "Catalog.h"
#include "ExchangeFormat.h"
#include "Status.h"

namespace murvo::exchange {

// Writes the units of `units`; a template format (.pot) leaves every target empty. `warnings`
// receives each text the format cannot carry as it is.
Status WriteExchange(std::ostream& out, const CatalogHeader& header, UnitSource& units,
                     const ExchangeFormatEntry& format, const std::string& outName, std::vector<std::string>& warnings,
                     const ExchangeOptions& options = {});
// The same into a file, atomically: a failed write keeps what the file held.
Status WriteExchangeFile(const std::filesystem::path& file, const CatalogHeader& header, UnitSource& units,
                         const ExchangeFormatEntry& format, std::vector<std::string>& warnings,
                         const ExchangeOptions& options = {});

Status WriteExchange(std::ostream& out, const Catalog& catalog, ExchangeFormat format, const std::string& outName,
                     std::vector<std::string>& warnings, const ExchangeOptions& options = {});
Status WriteExchangeFile(const std::filesystem::path& file, const Catalog& catalog, ExchangeFormat format,
                         std::vector<std::string>& warnings, const ExchangeOptions& options = {});
Status WriteExchangeFile(const std::filesystem::path& file, const Catalog& catalog, const ExchangeFormatEntry& format,
                         std::vector<std::string>& warnings, const ExchangeOptions& options = {});

// Gives the file's units to `units` in its order; on failure, what `units` took is to be
// dropped.
Status ReadExchange(std::istream& in, const ExchangeFormatEntry& format, const std::string& inName, UnitSink& units,
                    std::vector<std::string>& warnings, const ExchangeOptions& options = {});
Status ReadExchangeFile(const std::filesystem::path& file, const ExchangeFormatEntry& format, UnitSink& units,
                        std::vector<std::string>& warnings, const ExchangeOptions& options = {});

// Reads a catalog in place of `catalog`, which stays as it was on failure.
Status ReadExchange(std::istream& in, ExchangeFormat format, const std::string& inName, Catalog& catalog,
                    std::vector<std::string>& warnings, const ExchangeOptions& options = {});
Status ReadExchangeFile(const std::filesystem::path& file, ExchangeFormat format, Catalog& catalog,
                        std::vector<std::string>& warnings, const ExchangeOptions& options = {});
Status ReadExchangeFile(const std::filesystem::path& file, const ExchangeFormatEntry& format, Catalog& catalog,
                        std::vector<std::string>& warnings, const ExchangeOptions& options = {});

}  // namespace murvo::exchange
