// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFile.h"

#include "AtomicFile.h"
#include "ReadFile.h"

namespace murvo::exchange {

Status WriteExchange(std::ostream& out, const Catalog& catalog, ExchangeFormat format, const std::string& outName,
                     std::vector<std::string>& warnings, const ExchangeOptions& options) {
    return EntryOf(format).write(out, catalog, outName, warnings, options);
}

Status WriteExchangeFile(const std::filesystem::path& file, const Catalog& catalog, ExchangeFormat format,
                         std::vector<std::string>& warnings, const ExchangeOptions& options) {
    return WriteExchangeFile(file, catalog, EntryOf(format), warnings, options);
}

Status WriteExchangeFile(const std::filesystem::path& file, const Catalog& catalog, const ExchangeFormatEntry& format,
                         std::vector<std::string>& warnings, const ExchangeOptions& options) {
    if (!format.write)
        return Status::Fail("Cannot write " + file.string() + ": " + std::string(format.description) +
                            " are read only.");
    std::vector<std::string> found;
    Status written = WriteFileAtomically(
        file, [&](std::ostream& out) { return format.write(out, catalog, file.string(), found, options); });
    warnings.insert(warnings.end(), found.begin(), found.end());
    return written;
}

Status ReadExchange(std::istream& in, ExchangeFormat format, const std::string& inName, Catalog& catalog,
                    std::vector<std::string>& warnings, const ExchangeOptions& options) {
    return EntryOf(format).read(in, inName, catalog, warnings, options);
}

Status ReadExchangeFile(const std::filesystem::path& file, ExchangeFormat format, Catalog& catalog,
                        std::vector<std::string>& warnings, const ExchangeOptions& options) {
    return ReadExchangeFile(file, EntryOf(format), catalog, warnings, options);
}

Status ReadExchangeFile(const std::filesystem::path& file, const ExchangeFormatEntry& format, Catalog& catalog,
                        std::vector<std::string>& warnings, const ExchangeOptions& options) {
    if (format.readFile) return format.readFile(file, catalog, warnings);
    if (!format.read)
        return Status::Fail("Cannot read " + file.string() + ": " + std::string(format.description) +
                            " are written only.");
    std::ifstream in;
    if (Status opened = OpenForReading(file, in); !opened.ok()) return opened;
    return format.read(in, file.string(), catalog, warnings, options);
}

}  // namespace murvo::exchange
