// SPDX-License-Identifier: GPL-3.0-or-later
#include "Glossary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "AtomicFile.h"
#include "DelimitedFile.h"
#include "FileMessages.h"
#include "MatchText.h"
#include "ReadFile.h"
#include "TranslationMemory.h"
#include "XmlStreamWriter.h"

namespace murvo::memory {

namespace {

// Whether a letter or digit ends just before `at`, or begins at `at`.
bool WordBefore(std::string_view text, std::size_t at) {
    // At the start of the text there is nothing to step back over, so the edge counts as a word
    // boundary. WordAt does the same at the end.
    if (at == 0) return false;
    auto offset = static_cast<std::int32_t>(at);
    UChar32 character = 0;
    // Steps back one whole UTF-8 character, not one byte, so a letter such as "é" before the match
    // is seen as a letter. A malformed sequence gives a negative value, which the return below
    // treats as no letter.
    U8_PREV(reinterpret_cast<const std::uint8_t*>(text.data()), 0, offset, character);
    return character >= 0 && u_isalnum(character);
}
bool WordAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    auto offset = static_cast<std::int32_t>(at);
    UChar32 character = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, static_cast<std::int32_t>(text.size()),
            character);
    return character >= 0 && u_isalnum(character);
}

// A plain substring search with no look at word edges, unlike FindTerms: "file" is held by
// "files", so an ending added in the translation does not make the term count as missing. Both
// sides go through FoldCase with the same `keepCase`, otherwise they could not be compared.
bool Holds(std::string_view text, const std::string& wanted, bool keepCase) {
    return FoldCase(text, keepCase).text.find(FoldCase(wanted, keepCase).text) != std::string::npos;
}

// Reads flags from both TBX notes and CSV fields. Case does not matter, but spaces are not
// trimmed, and anything else, an absent note's empty text included, means no.
bool IsYes(std::string_view text) {
    const std::string folded = FoldCase(text, false).text;
    return folded == "yes" || folded == "true" || folded == "1" || folded == "x";
}

}  // namespace

// The result runs parallel to glossary.terms: entry i is the folded text of term i. Fold again
// after terms are added, removed or reordered, or FindTerms will report the wrong indexes.
// Case-sensitive terms are folded too, because their exact spelling is checked later against the
// source.
FoldedTerms FoldTerms(const Glossary& glossary) {
    FoldedTerms folded;
    folded.reserve(glossary.terms.size());
    for (const Term& term : glossary.terms) folded.push_back(FoldCase(term.term, false).text);
    return folded;
}

// Folds the whole glossary on each call. To look through many sources, call FoldTerms once and use
// the overload below.
std::vector<TermFound> FindTerms(const Glossary& glossary, std::string_view source) {
    return FindTerms(glossary, FoldTerms(glossary), source);
}

// Collects the matches of each term in the folded source, turns them back into byte ranges of the
// original source, then drops those that overlap a longer one. The result is in source order, and
// a term that occurs twice appears twice.
std::vector<TermFound> FindTerms(const Glossary& glossary, const FoldedTerms& folded, std::string_view source) {
    std::vector<TermFound> found;
    const FoldedText foldedSource = FoldCase(source, false);
    // The second bound keeps the index valid when `folded` holds fewer entries than the glossary;
    // terms beyond it are not searched.
    for (std::size_t index = 0; index < glossary.terms.size() && index < folded.size(); ++index) {
        const Term& term = glossary.terms[index];
        const std::string& wanted = folded[index];
        // An empty string is found at every position, so an empty term must not reach the search.
        if (wanted.empty()) continue;
        const FoldedText& text = foldedSource;
        // Moves on by one byte after a hit rather than by the term's length, so a candidate
        // refused below cannot hide another that starts inside it.
        for (std::size_t at = text.text.find(wanted); at != std::string::npos; at = text.text.find(wanted, at + 1)) {
            // Folding may change lengths, so offsets in the folded text are mapped back through
            // `origin` before the source is touched.
            const std::size_t begin = text.origin[at];
            // For a match that ends the text this index equals the folded length, so `origin` must
            // have one entry past the last folded byte.
            const std::size_t end = text.origin[at + wanted.size()];
            // Takes whole words only: "cat" in "concatenate" begins at 3, after the letter "n",
            // and is refused. Punctuation is a boundary, so "C" is found in "C++".
            if (WordBefore(source, begin) || WordAt(source, end)) continue;
            // The search ignored case, so a case-sensitive term is compared here with the source's
            // own bytes.
            if (term.caseSensitive && source.substr(begin, end - begin) != term.term) continue;
            found.push_back({index, begin, end - begin});
        }
    }
    // The longer of two that overlap, then in the source's order.
    std::sort(found.begin(), found.end(), [](const TermFound& a, const TermFound& b) {
        // Longest first matters because the loop below keeps whatever comes first. With terms
        // "file" and "file name" in "file name list", the match of length 9 is kept, and the one
        // of length 4 at the same offset then overlaps it and is dropped.
        return a.length != b.length ? a.length > b.length : a.offset < b.offset;
    });
    std::vector<TermFound> kept;
    for (const TermFound& each : found) {
        const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const TermFound& other) {
            // The ranges are half-open, so matches that only touch are both kept: 0 to 4 and 4 to
            // 8 do not overlap, since 4 < 4 is false.
            return each.offset < other.offset + other.length && other.offset < each.offset + each.length;
        });
        if (!overlaps) kept.push_back(each);
    }
    // Back from order of length to order of position, which MissingTerms also relies on for the
    // order of its result.
    std::sort(kept.begin(), kept.end(), [](const TermFound& a, const TermFound& b) { return a.offset < b.offset; });
    return kept;
}

std::vector<std::size_t> MissingTerms(const Glossary& glossary, std::string_view source, std::string_view translation) {
    return MissingTerms(glossary, FoldTerms(glossary), source, translation);
}

// Returns indexes into glossary.terms, ordered by where each term first stands in the source.
// Terms hidden inside a longer match are not asked for, since FindTerms has already dropped them.
std::vector<std::size_t> MissingTerms(const Glossary& glossary, const FoldedTerms& folded, std::string_view source,
                                      std::string_view translation) {
    std::vector<std::size_t> missing;
    for (const TermFound& found : FindTerms(glossary, folded, source)) {
        const Term& term = glossary.terms[found.term];
        // Reports a term once however often the source repeats it. The translation is searched for
        // one occurrence, not for as many as the source has.
        if (std::find(missing.begin(), missing.end(), found.term) != missing.end()) continue;
        // A term to be left untranslated must appear in its exact case even when it is not marked
        // case-sensitive, because a changed case is already a change to it.
        if (!Holds(translation, term.Wanted(), term.caseSensitive || term.doNotTranslate))
            missing.push_back(found.term);
    }
    return missing;
}

// Terms are matched by their exact text, case included, so "File" and "file" are separate entries.
// A match is overwritten whole, note and flags too, and the languages of `into` stay as they are.
// If `from` holds a term twice, the second meets the one just added and counts as updated or
// unchanged. Each term is a linear search through `into`.
GlossaryMerge MergeGlossary(Glossary& into, const Glossary& from) {
    GlossaryMerge counts;
    for (const Term& term : from.terms) {
        const auto same = std::find_if(into.terms.begin(), into.terms.end(),
                                       [&](const Term& held) { return held.term == term.term; });
        if (same == into.terms.end()) {
            into.terms.push_back(term);
            ++counts.added;
        } else if (*same != term) {
            *same = term;
            ++counts.updated;
        } else {
            ++counts.unchanged;
        }
    }
    return counts;
}

std::string GlossaryProblem(const Term& term) { return "glossary: " + term.term + " \xE2\x86\x92 " + term.Wanted(); }

namespace {

// Looks at the last four bytes in any case, so "Terms.TBX" counts as TBX.
bool EndsWithTbx(const std::string& file) {
    return file.size() >= 4 && FoldCase(file.substr(file.size() - 4), false).text == ".tbx";
}

const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
// The pointer is into `text` and lasts only as long as that string. A temporary is fine as an
// argument of a libxml2 call, since it lives to the end of the full expression, but the result
// must not be stored.
const xmlChar* Xml(const std::string& text) { return Xml(text.c_str()); }
// The type is tested first because text and comment nodes are siblings of elements too. The name
// is compared without its namespace, so files that declare a default namespace are read the same
// way.
bool IsElement(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// libxml2 returns an allocated copy, which is freed here after copying it into the string. A
// missing attribute and an empty one both give "".
std::string Attribute(xmlNodePtr node, const char* name, const xmlChar* space = nullptr) {
    xmlChar* value = space ? xmlGetNsProp(node, Xml(name), space) : xmlGetProp(node, Xml(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Asks for xml:lang by its namespace; a plain `lang` attribute is not taken for it.
std::string LanguageOf(xmlNodePtr node) { return Attribute(node, "lang", XML_XML_NAMESPACE); }

// Joins the text of all nested elements, so a term with inline markup, "a <hi>b</hi>", reads as "a
// b". The copy from libxml2 is freed here.
std::string Content(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// The first element under `node` (at any depth) called one of `names`.
xmlNodePtr FindElement(xmlNodePtr node, std::initializer_list<const char*> names) {
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        for (const char* name : names)
            if (IsElement(child, name)) return child;
        // Searches a child's subtree before its next sibling, so the result is the first in
        // document order, not the shallowest.
        if (xmlNodePtr found = FindElement(child, names)) return found;
    }
    return nullptr;
}

// The value of the first <termNote>, <descrip> or <note> under `node` whose type is `type`
// (any type when `type` is null).
std::string NoteOf(xmlNodePtr node, const char* type) {
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const bool note = IsElement(child, "termNote") || IsElement(child, "descrip") || IsElement(child, "note");
        // With no type given, termNote is passed over, so that a flag such as x-caseSensitive
        // cannot end up as the text of a term's note.
        if (note && (type ? Attribute(child, "type") == type : !IsElement(child, "termNote"))) return Content(child);
        if (!note) {
            // Goes into wrappers such as a group around a descrip. An empty note found inside
            // counts as not found, and the search goes on with the next sibling.
            if (std::string found = NoteOf(child, type); !found.empty()) return found;
        }
    }
    return {};
}

constexpr const char* kCaseSensitiveNote = "x-caseSensitive";
constexpr const char* kDoNotTranslateNote = "x-doNotTranslate";

}  // namespace

// `glossary` is both input and output: its targetLanguage says which language to prefer, and it is
// replaced only at the end, so a failed read leaves it unchanged.
Status ReadTbx(const std::string& file, Glossary& glossary) {
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING), &xmlFreeDoc);
    if (!document) {
        const xmlError* error = xmlGetLastError();
        std::string reason = error && error->message ? error->message : "it cannot be read";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        return Status::Fail(file + ":" + std::to_string(error ? error->line : 0) + ": " + reason + ".");
    }
    xmlNodePtr root = xmlDocGetRootElement(document.get());
    if (!root || !(IsElement(root, "martif") || IsElement(root, "tbx")))
        return Status::Fail(file + ": this is not a TBX file (no martif or tbx element).");
    Glossary read;
    // Without xml:lang on the root, the default source language of Glossary stands. It must be set
    // before the entries are read, since it decides which langSet holds the term.
    if (const std::string language = LanguageOf(root); !language.empty()) read.sourceLanguage = language;
    xmlNodePtr body = FindElement(root, {"body"});
    // The language asked for, where an entry holds it; else the first other the file holds.
    const auto preferred = [&](const std::string& language) {
        return !glossary.targetLanguage.empty() && SameLanguage(glossary.targetLanguage, language);
    };
    // A file without a body gives an empty glossary, not an error.
    for (xmlNodePtr entry = body ? body->children : nullptr; entry; entry = entry->next) {
        // Older and newer TBX name the same things differently, hence termEntry or conceptEntry
        // here and langSet or langSec below. Whitespace between elements is skipped by the same
        // test.
        if (!IsElement(entry, "termEntry") && !IsElement(entry, "conceptEntry")) continue;
        Term term;
        bool hasSource = false;
        bool hasPreferred = false;
        for (xmlNodePtr set = entry->children; set; set = set->next) {
            if (!IsElement(set, "langSet") && !IsElement(set, "langSec")) continue;
            const std::string language = LanguageOf(set);
            xmlNodePtr termNode = FindElement(set, {"term"});
            if (!termNode) continue;
            const bool isSource = SameLanguage(language, read.sourceLanguage);
            // Only the first source langSet with a term counts; later ones are ignored as synonyms
            // and are not mistaken for translations.
            if (isSource && !hasSource) {
                hasSource = true;
                term.term = Content(termNode);
                term.caseSensitive = IsYes(NoteOf(set, kCaseSensitiveNote));
                term.doNotTranslate = IsYes(NoteOf(set, kDoNotTranslateNote));
            } else if (!isSource && !hasPreferred) {
                // Asked for "fr", an entry with "de" then "fr" first takes the German as a
                // fallback, then replaces it with the French, and hasPreferred shuts out the
                // langSets that follow. With only "de" in the file, the German stays.
                if (preferred(language)) {
                    hasPreferred = true;
                    read.targetLanguage = language;
                    term.translation = Content(termNode);
                } else if (term.translation.empty() &&
                           (read.targetLanguage.empty() || SameLanguage(read.targetLanguage, language))) {
                    // The first fallback language fixes the one for the entries after it, so that
                    // a file with several languages does not give a mixture.
                    read.targetLanguage = language;
                    term.translation = Content(termNode);
                }
            }
        }
        // A term translated as itself is kept as it stands, as in a CSV file.
        if (!term.translation.empty() && term.translation == term.term) term.doNotTranslate = true;
        term.note = NoteOf(entry, "definition");
        // Without a definition, the first descrip or note anywhere in the entry serves, including
        // one inside a langSet.
        if (term.note.empty()) term.note = NoteOf(entry, nullptr);
        // An entry with no term in the source language is left out, since nothing could be
        // searched for.
        if (hasSource && !term.term.empty()) read.terms.push_back(std::move(term));
    }
    // `preferred` reads glossary.targetLanguage throughout the loop, so this must come after it.
    glossary = std::move(read);
    return Status::Ok();
}

namespace {

// Once a call fails, `ok` keeps the rest from running, so the first failure decides the result.
// `flags` is null for the translation: ReadTbx looks for the flags in the source langSet only.
bool WriteLangSet(xmlTextWriterPtr writer, const std::string& language, const std::string& text, const Term* flags) {
    bool ok = xmlTextWriterStartElement(writer, Xml("langSet")) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(writer, Xml("xml:lang"), Xml(language)) >= 0;
    ok = ok && xmlTextWriterStartElement(writer, Xml("tig")) >= 0;
    ok = ok && xmlTextWriterWriteElement(writer, Xml("term"), Xml(text)) >= 0;
    const auto flag = [&](const char* type, bool set) {
        // Only set flags are written; ReadTbx takes an absent one as no.
        if (!set) return;
        ok = ok && xmlTextWriterStartElement(writer, Xml("termNote")) >= 0;
        ok = ok && xmlTextWriterWriteAttribute(writer, Xml("type"), Xml(type)) >= 0;
        ok = ok && xmlTextWriterWriteString(writer, Xml("yes")) >= 0;
        ok = ok && xmlTextWriterEndElement(writer) >= 0;
    };
    if (flags) {
        flag(kCaseSensitiveNote, flags->caseSensitive);
        flag(kDoNotTranslateNote, flags->doNotTranslate);
    }
    ok = ok && xmlTextWriterEndElement(writer) >= 0;
    return ok && xmlTextWriterEndElement(writer) >= 0;
}

Status WriteTbxTo(std::ostream& out, const Glossary& glossary, const std::string& file) {
    const exchange::XmlStreamWriter writer = exchange::IndentedXmlWriterTo(out);
    if (!writer) return Status::Fail(file + ": out of memory.");
    xmlTextWriterPtr w = writer.get();
    // "und" is the standard language code for undetermined, used so that the langSet still has a
    // language.
    const std::string target = glossary.targetLanguage.empty() ? "und" : glossary.targetLanguage;
    bool ok = xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr) >= 0;
    ok = ok && xmlTextWriterStartElement(w, Xml("martif")) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(w, Xml("type"), Xml("TBX-Basic")) >= 0;
    ok = ok && xmlTextWriterWriteAttribute(w, Xml("xml:lang"), Xml(glossary.sourceLanguage)) >= 0;
    ok = ok && xmlTextWriterStartElement(w, Xml("martifHeader")) >= 0;
    ok = ok && xmlTextWriterStartElement(w, Xml("fileDesc")) >= 0;
    ok = ok && xmlTextWriterStartElement(w, Xml("sourceDesc")) >= 0;
    ok = ok && xmlTextWriterWriteElement(w, Xml("p"), Xml("MurvoEdit glossary")) >= 0;
    // Closes sourceDesc, fileDesc and martifHeader, in that order.
    ok = ok && xmlTextWriterEndElement(w) >= 0 && xmlTextWriterEndElement(w) >= 0 && xmlTextWriterEndElement(w) >= 0;
    ok = ok && xmlTextWriterStartElement(w, Xml("text")) >= 0;
    ok = ok && xmlTextWriterStartElement(w, Xml("body")) >= 0;
    for (std::size_t i = 0; i < glossary.terms.size() && ok; ++i) {
        const Term& term = glossary.terms[i];
        ok = ok && xmlTextWriterStartElement(w, Xml("termEntry")) >= 0;
        // Numbered from 1 with a letter in front, as an XML ID may not begin with a digit: the
        // first entry is "t1".
        ok = ok && xmlTextWriterWriteAttribute(w, Xml("id"), Xml("t" + std::to_string(i + 1))) >= 0;
        if (!term.note.empty()) {
            ok = ok && xmlTextWriterStartElement(w, Xml("descrip")) >= 0;
            ok = ok && xmlTextWriterWriteAttribute(w, Xml("type"), Xml("definition")) >= 0;
            ok = ok && xmlTextWriterWriteString(w, Xml(term.note)) >= 0;
            ok = ok && xmlTextWriterEndElement(w) >= 0;
        }
        ok = ok && WriteLangSet(w, glossary.sourceLanguage, term.term, &term);
        ok = ok && WriteLangSet(w, target, term.Wanted(), nullptr);
        ok = ok && xmlTextWriterEndElement(w) >= 0;
    }
    // Ending the document closes body, text and martif, which are still open here.
    ok = ok && xmlTextWriterEndDocument(w) >= 0 && xmlTextWriterFlush(w) >= 0;
    // The writer's buffer has to reach the stream first, then the stream is flushed, so that the
    // test below also sees an error from the last bytes.
    out.flush();
    if (!ok || !out) return Status::Fail(file + ": the glossary could not be written.");
    return Status::Ok();
}

enum class Column { kTerm, kTranslation, kNote, kCaseSensitive, kDoNotTranslate, kOther };

// Matches header names in any case but without trimming. An unknown name becomes kOther, so its
// column keeps its place and its values are skipped.
Column ColumnNamed(const std::string& name) {
    const std::string folded = FoldCase(name, false).text;
    if (folded == "term" || folded == "source") return Column::kTerm;
    if (folded == "translation" || folded == "target") return Column::kTranslation;
    if (folded == "note" || folded == "comment") return Column::kNote;
    if (folded == "case sensitive") return Column::kCaseSensitive;
    if (folded == "do not translate") return Column::kDoNotTranslate;
    return Column::kOther;
}

}  // namespace

Status WriteTbx(const std::string& file, const Glossary& glossary) {
    return WriteFileAtomically(file, [&](std::ostream& out) { return WriteTbxTo(out, glossary, file); });
}

Status ReadGlossaryCsv(const std::string& file, Glossary& glossary) {
    std::string text;
    if (Status read = ReadWholeFile(file, text); !read.ok()) return read;
    // A UTF-8 byte order mark would otherwise stick to the first header name, and "Term" would not
    // be recognised.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    exchange::RowReader rows(text, ',');
    std::vector<std::string> fields;
    std::string error;
    std::vector<Column> columns;
    Glossary read;
    // Next returns false both at the end and on a malformed row; `error` tells the two apart after
    // the loop.
    while (rows.Next(fields, error)) {
        // A blank line arrives as a single empty field. It is skipped before the header as well as
        // between rows.
        if (fields.size() == 1 && fields[0].empty()) continue;
        // No columns yet means this row is the header.
        if (columns.empty()) {
            for (const std::string& field : fields) columns.push_back(ColumnNamed(field));
            if (std::find(columns.begin(), columns.end(), Column::kTerm) == columns.end())
                return Status::Fail(file + ": line 1: the first row must name the columns (Term,Translation,Note).");
            continue;
        }
        Term term;
        // A short row leaves the remaining fields at their defaults, and fields beyond the header
        // are ignored. Under "Source,Target,Comment" the row "file,fichier" gives a term and a
        // translation with an empty note.
        for (std::size_t i = 0; i < fields.size() && i < columns.size(); ++i) {
            switch (columns[i]) {
            case Column::kTerm: term.term = fields[i]; break;
            case Column::kTranslation: term.translation = fields[i]; break;
            case Column::kNote: term.note = fields[i]; break;
            case Column::kCaseSensitive: term.caseSensitive = IsYes(fields[i]); break;
            case Column::kDoNotTranslate: term.doNotTranslate = IsYes(fields[i]); break;
            case Column::kOther: break;
            }
        }
        // Needs no test for empty text as in ReadTbx: if both are empty, the next line drops the
        // row. It only sets the flag, so a yes from its own column stands.
        if (term.translation == term.term) term.doNotTranslate = true;
        if (!term.term.empty()) read.terms.push_back(std::move(term));
    }
    if (!error.empty()) return Status::Fail(file + ": " + error + ".");
    // Reached only when every row was read, so an error halfway leaves the caller's glossary as it
    // was.
    glossary = std::move(read);
    return Status::Ok();
}

Status WriteGlossaryCsv(const std::string& file, const Glossary& glossary) {
    return WriteFileAtomically(file, [&](std::ostream& out) {
        BufferedOutput buffered(out, 4096);
        // These names must stay among those ColumnNamed knows, or ReadGlossaryCsv would refuse the
        // file.
        buffered.Append("Term,Translation,Note\r\n");
        for (const Term& term : glossary.terms) {
            exchange::AppendDelimitedField(buffered, term.term, ',');
            buffered.Append(",");
            exchange::AppendDelimitedField(buffered, term.Wanted(), ',');
            buffered.Append(",");
            exchange::AppendDelimitedField(buffered, term.note, ',');
            buffered.Append("\r\n");
        }
        return buffered.Finish() ? Status::Ok() : Status::Fail(file + ": the glossary could not be written.");
    });
}

// The file's name alone decides the format, not its content: whatever does not end in .tbx is read
// as CSV. WriteGlossary uses the same test, so a file is read back in the format it was written
// in.
Status ReadGlossary(const std::string& file, Glossary& glossary) {
    return EndsWithTbx(file) ? ReadTbx(file, glossary) : ReadGlossaryCsv(file, glossary);
}

Status WriteGlossary(const std::string& file, const Glossary& glossary) {
    return EndsWithTbx(file) ? WriteTbx(file, glossary) : WriteGlossaryCsv(file, glossary);
}

}  // namespace murvo::memory
