// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Translation memories as TMX 1.4b files, into and out of the user's memory.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "Status.h"
#include "TranslationMemory.h"

namespace murvo::memory {

// Hears how many bytes of the file were read of how many; returning false stops the import.
using ImportProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Adds the translation units of a TMX file to `memory`, each target of a unit as one segment
// of its source (the unit's language as the header's srclang names it, else its first). A
// unit's project and entry come from its x-murvo-project and x-murvo-id properties (ours), else
// the file's name and its tuid; its time from changedate or creationdate. The inline codes'
// text (bpt, ept, ph, it) is kept as it stands in the segment. A file that is not well-formed
// XML or not TMX is refused naming its line, and nothing is added.
Status ImportTmx(TranslationMemory& memory, const std::string& file, AddCounts& counts,
                 const ImportProgress& progress = {});

struct ExportCounts {
    std::size_t written = 0;
    // Segments holding what XML cannot (control characters, bytes that are not UTF-8).
    std::size_t leftOut = 0;
};

// Writes the segments of `memory` (of `project` alone when it is not empty) as TMX 1.4b.
Status WriteTmx(std::ostream& out, const TranslationMemory& memory, const std::string& project,
                const std::string& outName, ExportCounts& counts);
// The same into `file`, atomically.
Status ExportTmx(const TranslationMemory& memory, const std::string& file, const std::string& project,
                 ExportCounts& counts);

}  // namespace murvo::memory
