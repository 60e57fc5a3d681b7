// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFile.h"

#include <utility>

#include "AtomicFile.h"
#include "ReadFile.h"

namespace murvo::exchange {

// Sends reads and writes to the functions held by an ExchangeFormatEntry. The forms that take an
// ExchangeFormat or a Catalog only adapt their arguments: EntryOf finds the entry, HeldUnits
// presents a catalog as a source, and ReadIntoCatalog supplies the sink for a read. All then end
// in the forms on a source or sink, which check the entry's function pointer before calling
// through it. A null pointer means the format does not support that direction, and it comes back
// as a failed Status.
Status WriteExchange(std::ostream& out, const CatalogHeader& header, UnitSource& units,
                     const ExchangeFormatEntry& format, const std::string& outName, std::vector<std::string>& warnings,
                     const ExchangeOptions& options) {
    if (!format.write)
        return Status::Fail("Cannot write " + outName + ": " + std::string(format.description) + " are read only.");
    return format.write(out, header, units, outName, warnings, options);
}

Status WriteExchangeFile(const std::filesystem::path& file, const CatalogHeader& header, UnitSource& units,
                         const ExchangeFormatEntry& format, std::vector<std::string>& warnings,
                         const ExchangeOptions& options) {
    // Checked before WriteFileAtomically starts, so a format without a writer fails with nothing
    // begun for the file.
    if (!format.write)
        return Status::Fail("Cannot write " + file.string() + ": " + std::string(format.description) +
                            " are read only.");
    std::vector<std::string> found;
    Status written = WriteFileAtomically(
        file, [&](std::ostream& out) { return format.write(out, header, units, file.string(), found, options); });
    // Runs before the status is looked at, so the warnings of a failed write reach the caller too.
    warnings.insert(warnings.end(), found.begin(), found.end());
    return written;
}

Status WriteExchange(std::ostream& out, const Catalog& catalog, ExchangeFormat format, const std::string& outName,
                     std::vector<std::string>& warnings, const ExchangeOptions& options) {
    // The catalog goes in twice, as the header and, through this wrapper, as the source of units.
    HeldUnits units(catalog);
    return WriteExchange(out, catalog, units, EntryOf(format), outName, warnings, options);
}

Status WriteExchangeFile(const std::filesystem::path& file, const Catalog& catalog, ExchangeFormat format,
                         std::vector<std::string>& warnings, const ExchangeOptions& options) {
    return WriteExchangeFile(file, catalog, EntryOf(format), warnings, options);
}

Status WriteExchangeFile(const std::filesystem::path& file, const Catalog& catalog, const ExchangeFormatEntry& format,
                         std::vector<std::string>& warnings, const ExchangeOptions& options) {
    HeldUnits units(catalog);
    return WriteExchangeFile(file, catalog, units, format, warnings, options);
}

Status ReadExchange(std::istream& in, const ExchangeFormatEntry& format, const std::string& inName, UnitSink& units,
                    std::vector<std::string>& warnings, const ExchangeOptions& options) {
    if (!format.read)
        return Status::Fail("Cannot read " + inName + ": " + std::string(format.description) + " are written only.");
    return format.read(in, inName, units, warnings, options);
}

Status ReadExchangeFile(const std::filesystem::path& file, const ExchangeFormatEntry& format, UnitSink& units,
                        std::vector<std::string>& warnings, const ExchangeOptions& options) {
    // A path reader takes precedence over the stream reader, so PO and POT files go this way even
    // though their entries have both. It takes no options, so a format that needs them has to be
    // read through `read`.
    if (format.readFile) return format.readFile(file, units, warnings);
    if (!format.read)
        return Status::Fail("Cannot read " + file.string() + ": " + std::string(format.description) +
                            " are written only.");
    std::ifstream in;
    if (Status opened = OpenForReading(file, in); !opened.ok()) return opened;
    return format.read(in, file.string(), units, warnings, options);
}

Status ReadExchange(std::istream& in, ExchangeFormat format, const std::string& inName, Catalog& catalog,
                    std::vector<std::string>& warnings, const ExchangeOptions& options) {
    // Only the units pass through the sink. Warnings go straight into the caller's list, so those
    // added before a failure stay there although the catalog is unchanged.
    return ReadIntoCatalog(
        catalog, [&](UnitSink& units) { return ReadExchange(in, EntryOf(format), inName, units, warnings, options); });
}

Status ReadExchangeFile(const std::filesystem::path& file, ExchangeFormat format, Catalog& catalog,
                        std::vector<std::string>& warnings, const ExchangeOptions& options) {
    return ReadExchangeFile(file, EntryOf(format), catalog, warnings, options);
}

Status ReadExchangeFile(const std::filesystem::path& file, const ExchangeFormatEntry& format, Catalog& catalog,
                        std::vector<std::string>& warnings, const ExchangeOptions& options) {
    // The lambda passes a UnitSink, which selects the overload on a sink and not this one again.
    return ReadIntoCatalog(catalog,
                           [&](UnitSink& units) { return ReadExchangeFile(file, format, units, warnings, options); });
}

}  // namespace murvo::exchange
