// SPDX-License-Identifier: GPL-3.0-or-later
#include "TmxFile.h"

#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "AtomicFile.h"
#include "BatchHandOver.h"
#include "XmlStreamWriter.h"

namespace murvo::memory {

namespace {

// Moves translation segments between TMX files and the memory. On import a TmxReader parses the
// file on its own thread, where libxml2's callbacks build units, turn them into segments and hand
// these over in batches; the calling thread pulls them one at a time through Next while the memory
// adds them. The threads share the hand-over, two atomics, and the failure text and spare batches
// under a mutex. The reader must be stopped and joined before its failure is final. Export streams
// the memory's segments through an XML writer, leaving out those XML cannot hold.
constexpr const char* kProjectProperty = "x-murvo-project";
constexpr const char* kEntryProperty = "x-murvo-id";
constexpr std::size_t kReadBytes = 1 << 20;
// Also how many pulls lie between two progress calls.
constexpr std::size_t kBatchSegments = 4096;
// Bounds both the batches waiting for the writer and the spares kept for the reader, so memory use
// does not grow with the file.
constexpr std::size_t kMostBatchesWaiting = 8;

const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const xmlChar* Xml(const std::string& text) { return Xml(text.c_str()); }
bool Is(const xmlChar* name, const char* wanted) {
    return std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, which is enough for language codes: "en-US" equals "EN-us",
        // while "en" and "en-US" differ by length already.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "20270103T170000Z" as seconds since 1970, or 0 when it is not such a time.
std::int64_t TmxTime(const std::string& text) {
    std::tm time{};
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return 0;
    if (std::sscanf(text.c_str(), "%4d%2d%2dT%2d%2d%2dZ", &time.tm_year, &time.tm_mon, &time.tm_mday, &time.tm_hour,
                    &time.tm_min, &time.tm_sec) != 6)
        return 0;
    // tm counts years from 1900 and months from 0: 2027 becomes 127 and January 0. timegm then
    // reads the fields as UTC, whatever the local time zone; the example above gives 1798995600.
    time.tm_year -= 1900;
    time.tm_mon -= 1;
    return static_cast<std::int64_t>(timegm(&time));
}

// The inverse of the parsing above: 0, the mark for no known time, is written as
// "19700101T000000Z" and reads back as 0.
std::string TmxTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// The segments of a TMX file, read on a thread of their own and handed over in batches.
class TmxReader {
public:
    TmxReader(std::string file, std::string fileName) : file_(std::move(file)), fileName_(std::move(fileName)) {}

    // Reads the whole file, then tells the writer it has all there is.
    void Run() {
        // The order matters: Parse leaves a last, partly filled batch for Hand, and any failure is
        // recorded before Finish, so a writer that finds no more batches can tell the end from a
        // failure.
        Parse();
        Hand();
        handOver_.Finish();
    }

    void Parse() {
        std::ifstream in(file_, std::ios::binary);
        if (!in) {
            Fail(file_ + ": " + std::strerror(errno) + ".");
            return;
        }
        xmlSAXHandler handler;
        // Callbacks left null are not called, so no document tree is built and a large file costs
        // only its current chunk and batches. The magic number makes libxml2 use the
        // namespace-aware callbacks.
        std::memset(&handler, 0, sizeof handler);
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = &TmxReader::OnStart;
        handler.endElementNs = &TmxReader::OnEnd;
        handler.characters = &TmxReader::OnText;
        handler.cdataBlock = &TmxReader::OnText;
        std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
            xmlCreatePushParserCtxt(&handler, this, nullptr, 0, file_.c_str()), &xmlFreeParserCtxt);
        if (!context) {
            Fail(file_ + ": out of memory.");
            return;
        }
        context_ = context.get();
        // Bars the parser from the network, for instance for a DTD that the doctype names.
        xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);
        std::vector<char> buffer(kReadBytes);
        while (!stopped_ && failure_.empty()) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = static_cast<int>(in.gcount());
            // The end shows as a read of 0 bytes. That empty chunk still goes to the parser with
            // its last flag set, which is how an element left open at the end of the file is
            // reported.
            const bool last = got == 0;
            if (last && bytesRead_ == 0) {
                Fail(file_ + ": this is not a TMX file (it is empty).");
                break;
            }
            if (got == 0 && in.bad()) {
                Fail(file_ + ": " + std::strerror(errno) + ".");
                break;
            }
            // A failure set by a callback, such as a wrong root element, is kept in place of the
            // parser's own error that follows from stopping. Reading failure_ without the lock is
            // fine here, as this thread is its only writer.
            if (xmlParseChunk(context.get(), buffer.data(), got, last) != 0 && failure_.empty()) {
                const xmlError* error = xmlCtxtGetLastError(context.get());
                std::string reason = error && error->message ? error->message : "not well-formed XML";
                while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
                Fail(file_ + ":" + std::to_string(error ? error->line : 0) + ": " + reason + ".");
            }
            // Added after the chunk is parsed, so progress counts bytes worked through, not just
            // read.
            bytesRead_ += static_cast<std::uint64_t>(got);
            if (last) break;
        }
        if (failure_.empty() && !stopped_ && !sawRoot_) Fail(file_ + ": this is not a TMX file (no tmx element).");
    }

    // The next segment, waiting for the reader: kEnd after the last, kStop after a failure.
    TranslationMemory::Pull Next(Segment& segment) {
        if (taken_ == current_.size()) {
            // Checked before each new batch: once the file has failed, batches still waiting are
            // not worth adding.
            if (!Failure().empty()) return TranslationMemory::Pull::kStop;
            Recycle();
            // The reader may have failed while this thread waited, so the failure is looked up
            // again. Returning kEnd then would pass a broken file off as a complete one.
            if (!handOver_.Take(current_))
                return Failure().empty() ? TranslationMemory::Pull::kEnd : TranslationMemory::Pull::kStop;
            taken_ = 0;
        }
        // The writer's old texts go back with the batch, for the reader to fill again.
        std::swap(segment, current_[taken_++]);
        return TranslationMemory::Pull::kSegment;
    }

    // The writer wants no more: the parser stops at the next unit's end.
    void Stop() {
        // Set before the hand-over is stopped, so that a reader coming out of its wait there
        // already sees it.
        stopped_ = true;
        handOver_.Stop();
    }
    std::uint64_t BytesRead() const { return bytesRead_; }
    std::string Failure() {
        std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    struct Tuv {
        std::string language;
        std::string text;
    };

    // The push parser hands its callbacks the reader it was made with.
    static TmxReader& Of(void* context) { return *static_cast<TmxReader*>(context); }

    void Fail(const std::string& why) {
        std::lock_guard lock(mutex_);
        // The first reason wins; later ones are mostly its consequences.
        if (failure_.empty()) failure_ = why;
    }

    // Hands the gathered segments over, waiting while the writer is behind.
    void Hand() {
        // An empty batch must not be handed over: Next reads the first segment of what it takes
        // without looking at the size.
        if (gatheredCount_ == 0) return;
        // A reused batch may be longer than what was filled this time; the stale segments at its
        // end are cut off.
        gathered_.resize(gatheredCount_);
        handOver_.Give(gathered_);
        gatheredCount_ = 0;
        // Locked only after Give has returned. Next takes the same mutex to look for a failure, so
        // waiting in Give with it held could leave both threads stuck.
        std::lock_guard lock(mutex_);
        if (!spares_.empty()) {
            gathered_ = std::move(spares_.back());
            spares_.pop_back();
        }
    }

    // The writer's batch, taken, goes back to the reader: its segments' texts are not allocated
    // and freed again on two threads for each unit.
    void Recycle() {
        if (current_.empty()) return;
        std::lock_guard lock(mutex_);
        if (spares_.size() < kMostBatchesWaiting) spares_.push_back(std::move(current_));
        // A moved-from vector's content is unspecified, so it is cleared. With taken_ at 0 as
        // well, Next sees an exhausted batch and asks for another.
        current_.clear();
        taken_ = 0;
    }

    // A segment of the batch to fill, one used before where there is one.
    Segment& NextSegment() {
        if (gatheredCount_ == gathered_.size()) gathered_.emplace_back();
        return gathered_[gatheredCount_++];
    }

    // A tuv of the unit to fill, its text empty.
    Tuv& NextTuv() {
        // Only the text is emptied; the language is the caller's to overwrite.
        if (tuvCount_ == tuvs_.size()) tuvs_.emplace_back();
        Tuv& tuv = tuvs_[tuvCount_++];
        tuv.text.clear();
        return tuv;
    }

    static std::string AttributeOf(int count, const xmlChar** attributes, const char* name,
                                   const char* prefix = nullptr) {
        // Each attribute is localname, prefix, URI, value, end.
        for (int i = 0; i < count; ++i) {
            const xmlChar** attribute = attributes + 5 * i;
            // Without a prefix asked for, an attribute matches by its local name whatever its
            // prefix. A missing attribute and an empty one both give an empty string.
            const bool prefixAgrees = prefix ? attribute[1] && Is(attribute[1], prefix) : true;
            if (Is(attribute[0], name) && prefixAgrees)
                return std::string(reinterpret_cast<const char*>(attribute[3]),
                                   static_cast<std::size_t>(attribute[4] - attribute[3]));
        }
        return {};
    }

    static void OnStart(void* context, const xmlChar* name, const xmlChar*, const xmlChar*, int, const xmlChar**,
                        int attributeCount, int, const xmlChar** attributes) {
        TmxReader& reader = Of(context);
        // Counted before any early return, since OnEnd counts down for each element.
        ++reader.depth_;
        if (reader.depth_ == 1) {
            reader.sawRoot_ = Is(name, "tmx");
            if (!reader.sawRoot_) {
                reader.Fail(reader.file_ + ": this is not a TMX file (its root element is " +
                            reinterpret_cast<const char*>(name) + ").");
                xmlStopParser(reader.context_);
            }
            return;
        }
        // Elements inside a seg are not looked at, but OnText still adds their text:
        // "a<ph>x</ph>b" is kept as "axb".
        if (reader.inSeg_) return;
        if (Is(name, "header")) {
            reader.headerSource_ = AttributeOf(attributeCount, attributes, "srclang");
        } else if (Is(name, "tu")) {
            // The tuvs stay allocated and only the count goes back to 0. The project is cleared so
            // that one from the header or the unit before does not carry over.
            reader.tuvCount_ = 0;
            reader.project_.clear();
            // A first value: a prop of type x-murvo-id in the unit replaces it.
            reader.entry_ = AttributeOf(attributeCount, attributes, "tuid");
            reader.unitSource_ = AttributeOf(attributeCount, attributes, "srclang");
            std::string changed = AttributeOf(attributeCount, attributes, "changedate");
            // A unit without a changedate counts as changed when it was created; without either,
            // the time is 0.
            if (changed.empty()) changed = AttributeOf(attributeCount, attributes, "creationdate");
            reader.changed_ = TmxTime(changed);
        } else if (Is(name, "tuv")) {
            std::string language = AttributeOf(attributeCount, attributes, "lang", "xml");
            if (language.empty()) language = AttributeOf(attributeCount, attributes, "lang");
            reader.NextTuv().language = std::move(language);
        } else if (Is(name, "prop")) {
            reader.propType_ = AttributeOf(attributeCount, attributes, "type");
            reader.text_.clear();
            reader.inProp_ = true;
        } else if (Is(name, "seg") && reader.tuvCount_ != 0) {
            reader.inSeg_ = true;
            reader.segDepth_ = reader.depth_;
        }
    }

    static void OnEnd(void* context, const xmlChar* name, const xmlChar*, const xmlChar*) {
        TmxReader& reader = Of(context);
        // Compared before the depth goes down. With tmx at depth 1, body 2, tu 3, tuv 4 and seg 5,
        // a ph inside ends at 6 and leaves the seg open; the end at 5 closes it.
        if (reader.inSeg_ && reader.depth_ == reader.segDepth_) reader.inSeg_ = false;
        --reader.depth_;
        if (reader.inSeg_) return;
        if (Is(name, "prop") && reader.inProp_) {
            reader.inProp_ = false;
            if (reader.propType_ == kProjectProperty) reader.project_ = reader.text_;
            if (reader.propType_ == kEntryProperty) reader.entry_ = reader.text_;
        } else if (Is(name, "tu")) {
            reader.EndUnit();
            // Batches are handed over between units only, so one may pass the limit a little: 4095
            // segments and a unit with three targets make 4098.
            if (reader.gatheredCount_ >= kBatchSegments) reader.Hand();
            if (reader.stopped_) xmlStopParser(reader.context_);
        }
    }

    static void OnText(void* context, const xmlChar* text, int length) {
        TmxReader& reader = Of(context);
        // The parser may deliver one text in several pieces, so each is appended. The length is
        // needed, as the piece has no terminating zero.
        if (reader.inSeg_) reader.tuvs_[reader.tuvCount_ - 1].text.append(reinterpret_cast<const char*>(text), length);
        else if (reader.inProp_) reader.text_.append(reinterpret_cast<const char*>(text), length);
    }

    // The unit's source: the tuv in the unit's or the header's source language, else the first.
    std::size_t SourceTuv() const {
        // The unit's own language goes first: a header may say "*all*", as WriteTmx does when the
        // memory holds several source languages.
        const std::string& language = unitSource_.empty() ? headerSource_ : unitSource_;
        // An exact match anywhere in the unit beats a looser one by SameLanguage, hence two
        // passes. EndUnit calls this with at least two tuvs, so the fallback index 0 exists.
        for (std::size_t i = 0; i < tuvCount_; ++i)
            if (EqualIgnoringCase(tuvs_[i].language, language)) return i;
        for (std::size_t i = 0; i < tuvCount_; ++i)
            if (SameLanguage(tuvs_[i].language, language)) return i;
        return 0;
    }

    // Each target of the unit as a segment of its source; the texts are swapped into the last
    // one, whose old texts the unit's tuvs keep for the next.
    void EndUnit() {
        // A unit needs a source and at least one target. Those with fewer tuvs, or with an empty
        // source, give no segment and no failure.
        if (tuvCount_ < 2) return;
        const std::size_t source = SourceTuv();
        if (tuvs_[source].text.empty()) return;
        // The source text can be swapped away only once, after the other targets have copied it.
        // For en, de and fr with source en, the de segment gets a copy and the fr one the text
        // itself; swapping at de would leave fr the leftovers of a reused segment.
        std::size_t lastTarget = tuvCount_;
        for (std::size_t i = 0; i < tuvCount_; ++i)
            if (i != source && !tuvs_[i].text.empty()) lastTarget = i;
        for (std::size_t i = 0; i < tuvCount_; ++i) {
            if (i == source || tuvs_[i].text.empty()) continue;
            // The reference holds only until the next NextSegment call, which may move the batch.
            // A reused segment still carries an earlier unit's values, so the lines below
            // overwrite them.
            Segment& segment = NextSegment();
            if (i == lastTarget) std::swap(segment.source, tuvs_[source].text);
            else segment.source = tuvs_[source].text;
            segment.sourceLanguage = tuvs_[source].language;
            std::swap(segment.translation, tuvs_[i].text);
            segment.targetLanguage = tuvs_[i].language;
            // Units from other tools name no project; the file's name stands in, so their origin
            // can still be told.
            segment.project = project_.empty() ? fileName_ : project_;
            segment.entry = entry_;
            segment.changed = changed_;
        }
    }

    std::string file_;
    std::string fileName_;
    std::atomic<bool> stopped_ = false;
    std::atomic<std::uint64_t> bytesRead_ = 0;

    // The parser's state.
    int depth_ = 0;
    bool sawRoot_ = false;
    bool inSeg_ = false;
    int segDepth_ = 0;
    bool inProp_ = false;
    std::string propType_;
    std::string text_;
    std::string headerSource_;
    std::string unitSource_;
    std::string project_;
    std::string entry_;
    std::int64_t changed_ = 0;
    // The unit's tuvs, the first tuvCount_ of them; the batch being gathered, its first
    // gatheredCount_ filled.
    std::vector<Tuv> tuvs_;
    std::size_t tuvCount_ = 0;
    std::vector<Segment> gathered_;
    std::size_t gatheredCount_ = 0;

    BatchHandOver<std::vector<Segment>> handOver_{kMostBatchesWaiting};
    // Written by the parser, read by the writer; batches the writer took, to fill again.
    std::mutex mutex_;
    std::string failure_;
    std::vector<std::vector<Segment>> spares_;
    // The writer's batch.
    std::vector<Segment> current_;
    std::size_t taken_ = 0;
    xmlParserCtxt* context_ = nullptr;
};

}  // namespace

Status ImportTmx(TranslationMemory& memory, const std::string& file, AddCounts& counts,
                 const ImportProgress& progress) {
    counts = {};
    std::error_code error;
    // On Linux a folder can be opened as a file and fails only when read, so it is turned away
    // here with a clearer message.
    if (std::filesystem::is_directory(file, error)) return Status::Fail(file + ": this is a folder, not a TMX file.");
    // An error here is not reported: a file that cannot be opened fails in the reader, which gives
    // the reason.
    const std::uint64_t total = std::filesystem::file_size(file, error);
    TmxReader reader(file, std::filesystem::path(file).filename().string());
    std::thread parsing([&reader] { reader.Run(); });
    std::size_t pulled = 0;
    bool stoppedByUser = false;
    const Status added = memory.Add(
        [&](Segment& segment) {
            // Asked on the calling thread, once per 4096 pulls, so files with fewer segments see
            // only the final call below. Returning false ends the pulling.
            if (progress && ++pulled % kBatchSegments == 0 && !progress(reader.BytesRead(), total)) {
                stoppedByUser = true;
                return TranslationMemory::Pull::kStop;
            }
            return reader.Next(segment);
        },
        counts);
    // The writer may have stopped before the reader: let the reader end, unheard.
    reader.Stop();
    parsing.join();
    // Next tells the memory of a bad file only as kStop, so the reason has to come from the
    // reader. After the join it can no longer change.
    if (const std::string failure = reader.Failure(); !failure.empty()) {
        // Add may have counted segments before the stop; those numbers must not reach the caller.
        counts = {};
        return Status::Fail(failure + " Nothing was added to the translation memory.");
    }
    if (!added.ok()) {
        counts = {};
        return stoppedByUser ? Status::Fail(file + ": the import was stopped; nothing was added.") : added;
    }
    // Brings the display to its end, whatever the last periodic call showed. The answer is
    // ignored, as the segments are already added.
    if (progress) progress(total, total);
    return Status::Ok();
}

namespace {

// Whether XML 1.0 can hold the text: valid UTF-8 without C0 controls but tab and line ends.
bool XmlHolds(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            // This also refuses a zero byte, which would cut the text short when it is passed on
            // as a C string.
            if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return false;
            ++i;
            continue;
        }
        // The lead byte gives the length, for example 2 for C3 A9. Continuation bytes, and C0 and
        // C1, which could only start overlong forms, give 0 and are refused.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        if (length == 0 || byte > 0xF4 || i + length > text.size()) return false;
        for (std::size_t j = 1; j < length; ++j)
            if ((static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) return false;
        // The second byte's limits shut out what the pattern alone lets through: overlong forms
        // below E0 A0 (U+0800) and F0 90 (U+10000), surrogates from ED A0 (U+D800), and values
        // from F4 90 (U+110000) up.
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second >= 0xA0) || (byte == 0xF0 && second < 0x90) ||
            (byte == 0xF4 && second >= 0x90))
            return false;
        // U+FFFE and U+FFFF are not characters of XML.
        if (byte == 0xEF && second == 0xBF && static_cast<unsigned char>(text[i + 2]) >= 0xBE) return false;
        i += length;
    }
    return true;
}

bool WriteUnit(xmlTextWriterPtr writer, const Segment& segment) {
    const std::string time = TmxTime(segment.changed);
    bool ok = xmlTextWriterStartElement(writer, Xml("tu")) >= 0;
    // Attributes must all be written before the first child element, since the writer takes none
    // after the start tag has been closed.
    if (!segment.entry.empty()) ok = ok && xmlTextWriterWriteAttribute(writer, Xml("tuid"), Xml(segment.entry)) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("srclang"), Xml(segment.sourceLanguage)) >= 0;
    // A segment has one time, so both dates carry it.
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("creationdate"), Xml(time)) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("changedate"), Xml(time)) >= 0;
    // Empty values write no prop. An entry goes out both as tuid, for other tools, and as a prop,
    // which the reader here prefers.
    const auto property = [&](const char* type, const std::string& value) {
        if (value.empty()) return;
        ok = ok && xmlTextWriterStartElement(writer, Xml("prop")) >= 0;
        ok = ok && xmlTextWriterWriteAttribute(writer, Xml("type"), Xml(type)) >= 0;
        ok = ok && xmlTextWriterWriteString(writer, Xml(value)) >= 0;
        ok = ok && xmlTextWriterEndElement(writer) >= 0;
    };
    property(kProjectProperty, segment.project);
    property(kEntryProperty, segment.entry);
    const auto tuv = [&](const std::string& language, const std::string& text) {
        ok = ok && xmlTextWriterStartElement(writer, Xml("tuv")) >= 0;
        ok = ok && xmlTextWriterWriteAttribute(writer, Xml("xml:lang"), Xml(language)) >= 0;
        ok = ok && xmlTextWriterWriteElement(writer, Xml("seg"), Xml(text)) >= 0;
        ok = ok && xmlTextWriterEndElement(writer) >= 0;
    };
    // The source goes first: should both tuvs carry the same language, SourceTuv takes the first
    // match.
    tuv(segment.sourceLanguage, segment.source);
    tuv(segment.targetLanguage, segment.translation);
    return ok && xmlTextWriterEndElement(writer) >= 0;
}

}  // namespace

Status WriteTmx(std::ostream& out, const TranslationMemory& memory, const std::string& project,
                const std::string& outName, ExportCounts& counts) {
    counts = {};
    // The header comes before the units and names the source language, so the languages are
    // gathered in a pass of their own. Exactly one is named; none or several become "*all*".
    std::vector<std::string> sources;
    if (Status listed =
            memory.ForEachSourceLanguage(project, [&](const std::string& language) { sources.push_back(language); });
        !listed.ok())
        return listed;
    const exchange::XmlStreamWriter writer = exchange::IndentedXmlWriterTo(out);
    if (!writer) return Status::Fail(outName + ": out of memory.");
    bool ok = xmlTextWriterStartDocument(writer.get(), "1.0", "UTF-8", nullptr) >= 0;
    ok = ok && xmlTextWriterWriteDTD(writer.get(), Xml("tmx"), nullptr, Xml("tmx14.dtd"), nullptr) >= 0;
    ok = ok && xmlTextWriterStartElement(writer.get(), Xml("tmx")) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml("version"), Xml("1.4")) >= 0;
    ok = ok && xmlTextWriterStartElement(writer.get(), Xml("header")) >= 0;
    const std::pair<const char*, std::string> header[] = {
        {"creationtool", "MurvoEdit"}, {"creationtoolversion", "1"},
        {"segtype", "sentence"},       {"o-tmf", "MurvoEdit translation memory"},
        {"adminlang", "en"},           {"srclang", sources.size() == 1 ? sources.front() : "*all*"},
        {"datatype", "plaintext"},
    };
    for (const auto& [name, value] : header)
        ok = ok && xmlTextWriterWriteAttribute(writer.get(), Xml(name), Xml(value)) >= 0;
    ok = ok && xmlTextWriterEndElement(writer.get()) >= 0;
    ok = ok && xmlTextWriterStartElement(writer.get(), Xml("body")) >= 0;
    const Status listed = memory.ForEach(project, [&](const Segment& segment) {
        if (!XmlHolds(segment.source) || !XmlHolds(segment.translation) || !XmlHolds(segment.project) ||
            !XmlHolds(segment.entry) || !XmlHolds(segment.sourceLanguage) || !XmlHolds(segment.targetLanguage)) {
            // Returning true goes on with the next segment: a single text that XML cannot hold
            // costs only its own unit, and the caller learns the number.
            ++counts.leftOut;
            return true;
        }
        ok = ok && WriteUnit(writer.get(), segment);
        // Adds 1 for a unit written and 0 after a failure.
        counts.written += ok;
        return ok;
    });
    if (!listed.ok()) return listed;
    // Closes the body and tmx elements still open.
    ok = ok && xmlTextWriterEndDocument(writer.get()) >= 0;
    ok = ok && xmlTextWriterFlush(writer.get()) >= 0;
    // The XML writer's buffer is emptied into the stream first, then the stream itself, so that a
    // late write error shows in the test of `out` below.
    out.flush();
    if (!ok || !out) return Status::Fail(outName + ": the file could not be written.");
    return Status::Ok();
}

Status ExportTmx(const TranslationMemory& memory, const std::string& file, const std::string& project,
                 ExportCounts& counts) {
    // The name is passed on only for the messages; the text goes to the stream that
    // WriteFileAtomically provides.
    return WriteFileAtomically(file, [&](std::ostream& out) { return WriteTmx(out, memory, project, file, counts); });
}

}  // namespace murvo::memory
