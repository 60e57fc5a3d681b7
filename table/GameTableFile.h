#pragma once
// The game's binary string table format: a header of three 32-bit little-endian words
// (entryCount, idBlockSize, valueBlockSize), an entry table of (idOffset, valueOffset) records,
// then the ID block and the Value block.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "Status.h"
#include "StringTable.h"

namespace murvo {

struct GameTableHeader {
    std::uint32_t entryCount = 0;
    std::uint32_t idBlockSize = 0;
    std::uint32_t valueBlockSize = 0;
};

// Called once for each entry in table order with its ID text and Value text.
using GameEntryVisitor = std::function<void(std::uint32_t index, std::string_view id, std::string_view value)>;

// Parses a whole game file held in memory. Refuses, before visiting anything, a file shorter
// than its header and entry table say, offsets (after the first record's, which are ignored)
// that decrease or lie past their block, a CR in any text and an LF in an ID; the message
// names `fileName` and the problem. Bytes after the Value block are ignored. `header`
// receives the header whenever the file is long enough to hold one, even when refused.
Status ReadGameTable(std::string_view bytes, const std::string& fileName, const GameEntryVisitor& visit,
                     GameTableHeader* header = nullptr);

// Converts a game file into line-pair text: every ID then CR LF, then every Value then CR LF.
Status WriteGameTableAsLinePairs(std::string_view gameBytes, const std::string& gameFileName, std::ostream& out,
                                 const std::string& outName, GameTableHeader* header = nullptr);

// The same conversion from a game file on disk, read in blocks rather than whole, so that a
// large file costs little memory and time. Open reads the header and entry table and makes
// the checks that need no more; a text the line-pair form cannot hold is found only while
// writing, when `out` may already hold part of the text: write into a temporary file
// (WriteFileAtomically), so that nothing of it reaches the target.
class GameFileConverter {
public:
    Status Open(const std::filesystem::path& file);
    // The same from a stream of `size` bytes, read from its start; it must outlive the converter.
    Status Open(std::istream& in, std::uint64_t size, const std::string& fileName);
    // Valid after a successful Open.
    const GameTableHeader& Header() const { return header_; }
    Status WriteLinePairs(std::ostream& out, const std::string& outName);

private:
    bool ReadFully(char* bytes, std::size_t count);
    Status Ended() const;

    std::string fileName_;
    std::ifstream file_;
    std::istream* in_ = nullptr;
    GameTableHeader header_;
    std::string records_;
};

// The first of rows 0..count-1 that the game format cannot hold (a NUL in an ID, sizes past
// 32 bits), or -1; `why` receives the reason.
int FirstUnwritableGameRow(const StringTable& table, std::uint32_t count, std::string* why = nullptr);

// Writes rows 0..count-1 as a canonical game file: each ID slot the ID plus one NUL, each
// Value slot the Value plus one NUL, offsets from 0, block sizes the sums.
Status WriteGameTable(std::ostream& out, const StringTable& table, std::uint32_t count, const std::string& fileName);
Status WriteGameTableFile(const std::filesystem::path& file, const StringTable& table, std::uint32_t count);

}  // namespace murvo
