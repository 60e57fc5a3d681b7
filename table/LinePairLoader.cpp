#include "LinePairLoader.h"

#include <new>

#include "FileMessages.h"

namespace murvo {

Status LinePairLoader::CountFile(const std::filesystem::path& file, const std::string& shownName,
                                 const LinePairReader::CountObserver& counted) {
    shownName_ = shownName;
    try {
        reader_ = LinePairReader();
        if (Status opened = reader_.Open(file, LinePairReader::kBlockSize, counted); !opened.ok()) return opened;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        textSize_ = error ? 0 : size;
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", shownName_));
    }
    return CheckLinePairText(reader_, shownName_);
}

Status LinePairLoader::CountText(std::string bytes, const std::string& shownName) {
    shownName_ = shownName;
    textSize_ = bytes.size();
    reader_ = LinePairReader(std::move(bytes));
    return CheckLinePairText(reader_, shownName_);
}

Status LinePairLoader::Fill(StringTable& table, const StepObserver& step) {
    const std::uint32_t n = EntryCount();
    try {
        // Filled apart and swapped in whole, so that a failure leaves the caller's rows as they were.
        // The texts are the text's bytes less its line ends, so they never outgrow its size.
        StringTable loaded;
        loaded.Reserve(n, static_cast<std::size_t>(textSize_));
        for (std::uint32_t i = 0; i < n; ++i) {
            loaded.AppendRow(reader_.NextId());
            if (step) step(i);
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            loaded.SetItemText(static_cast<int>(i), StringTable::kValueColumn, reader_.NextValue());
            if (step) step(n + i);
        }
        // A read that failed after the count (the file changed or the disk failed meanwhile).
        if (!reader_.ReadStatus().ok()) return reader_.ReadStatus();
        table.ReplaceRows(std::move(loaded));
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", shownName_));
    }
    return Status::Ok();
}

Status LoadLinePairs(std::string bytes, const std::string& shownName, StringTable& table, bool* linesLeftOut) {
    LinePairLoader loader;
    if (Status counted = loader.CountText(std::move(bytes), shownName); !counted.ok()) return counted;
    if (Status filled = loader.Fill(table); !filled.ok()) return filled;
    if (linesLeftOut != nullptr) *linesLeftOut = loader.LinesLeftOut();
    return Status::Ok();
}

}  // namespace murvo
