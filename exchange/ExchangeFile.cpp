// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFile.h"

#include <algorithm>

#include "AtomicFile.h"
#include "DelimitedFile.h"
#include "PoFile.h"
#include "ReadFile.h"
#include "XliffFile.h"

namespace murvo::exchange {

namespace {

// Whether any unit has a translation, so that an XLIFF file without one is written as a template.
bool HasTargets(const Catalog& catalog) {
    return std::any_of(catalog.units.begin(), catalog.units.end(),
                       [](const ExchangeUnit& unit) { return !unit.target.empty(); });
}

Delimiter WithGuard(Delimiter delimiter, const ExchangeOptions& options) {
    delimiter.formulaGuard = options.formulaGuard;
    return delimiter;
}

}  // namespace

Status WriteExchange(std::ostream& out, const Catalog& catalog, ExchangeFormat format, const std::string& outName,
                     std::vector<std::string>& warnings, const ExchangeOptions& options) {
    switch (format) {
    case ExchangeFormat::kPo: return WritePo(out, catalog, false, outName, warnings);
    case ExchangeFormat::kPot: return WritePo(out, catalog, true, outName, warnings);
    case ExchangeFormat::kCsv: return WriteDelimited(out, catalog, WithGuard(kCsv, options), outName, warnings);
    case ExchangeFormat::kTsv: return WriteDelimited(out, catalog, WithGuard(kTsv, options), outName, warnings);
    case ExchangeFormat::kXliff: return WriteXliff(out, catalog, !HasTargets(catalog), outName, warnings);
    }
    return Status::Fail("Unknown exchange format.");
}

Status WriteExchangeFile(const std::filesystem::path& file, const Catalog& catalog, ExchangeFormat format,
                         std::vector<std::string>& warnings, const ExchangeOptions& options) {
    std::vector<std::string> found;
    Status written = WriteFileAtomically(
        file, [&](std::ostream& out) { return WriteExchange(out, catalog, format, file.string(), found, options); });
    warnings.insert(warnings.end(), found.begin(), found.end());
    return written;
}

Status ReadExchange(std::istream& in, ExchangeFormat format, const std::string& inName, Catalog& catalog,
                    std::vector<std::string>& warnings, const ExchangeOptions& options) {
    switch (format) {
    case ExchangeFormat::kPo:
    case ExchangeFormat::kPot: return ReadPo(in, inName, catalog, warnings);
    case ExchangeFormat::kCsv: return ReadDelimited(in, WithGuard(kCsv, options), inName, catalog);
    case ExchangeFormat::kTsv: return ReadDelimited(in, WithGuard(kTsv, options), inName, catalog);
    case ExchangeFormat::kXliff: return ReadXliff(in, inName, catalog);
    }
    return Status::Fail("Unknown exchange format.");
}

Status ReadExchangeFile(const std::filesystem::path& file, ExchangeFormat format, Catalog& catalog,
                        std::vector<std::string>& warnings, const ExchangeOptions& options) {
    if (format == ExchangeFormat::kPo || format == ExchangeFormat::kPot)
        return ReadPoFile(file, file.string(), catalog, warnings);
    std::ifstream in;
    if (Status opened = OpenForReading(file, in); !opened.ok()) return opened;
    return ReadExchange(in, format, file.string(), catalog, warnings, options);
}

}  // namespace murvo::exchange
