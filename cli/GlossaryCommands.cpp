// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlossaryCommands.h"

#include <iostream>
#include <memory>
#include <optional>

#include "Commands.h"
#include "ProjectGlossary.h"

namespace murvo::cli {

namespace {

// Runs the glossary command in stages: the words are split into a project path and positionals,
// the verb and the number of files are checked, and only then is the project opened, so a usage
// mistake never touches it. Import then reads and merges file after file, while export writes the
// glossary to one path. The messages, success counts included, go to standard error through the
// two reporting helpers, which hand back the exit code so that a caller can report and return in
// one statement.
int Report(const std::string& message, int code) {
    std::cerr << "murvo: " << message << '\n';
    return code;
}

int UsageProblem(const std::string& problem) {
    std::cerr << "murvo: " << problem << "\n(murvo glossary --help tells how to use it.)\n";
    return kUsageError;
}

std::string PairText(const project::ProjectSettings& settings) {
    return settings.sourceLanguage + " \xE2\x86\x92 " +
           (settings.targetLanguage.empty() ? "no target language" : settings.targetLanguage);
}

// Each path is read and merged before the next is read. When the third of four files fails, two
// merges have already been made and reported, and the fourth is not tried.
int Import(project::ProjectFile& file, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        memory::Glossary read;
        if (Status status = project::ReadGlossaryFor(file, path, read); !status.ok())
            return Report(status.message, kReadError);
        memory::Glossary glossary;
        memory::GlossaryMerge counts;
        if (Status merged = project::MergeIntoProject(file, read, glossary, counts); !merged.ok())
            return Report(merged.message, kWriteError);
        Report(path + ": " + std::to_string(counts.added) + " terms added, " + std::to_string(counts.updated) +
                   " updated, " + std::to_string(counts.unchanged) + " already held, in the glossary " +
                   PairText(file.Settings()) + ".",
               kSuccess);
    }
    return kSuccess;
}

}  // namespace

int RunGlossaryCommand(const std::vector<std::string>& words) {
    std::optional<std::string> projectPath;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--project") {
            if (i + 1 == words.size()) return UsageProblem("--project needs a value");
            // Takes the next word whatever it looks like, even one with a leading dash; when the
            // option is repeated, the last value wins.
            projectPath = words[++i];
        } else if (words[i].size() > 1 && words[i][0] == '-') {
            return UsageProblem("unknown option " + words[i] + " for glossary");
        } else {
            positional.push_back(words[i]);
        }
    }
    const std::string verb = positional.empty() ? "" : positional[0];
    if (verb != "import" && verb != "export") return UsageProblem("glossary takes import or export");
    if (!projectPath) return UsageProblem("glossary " + verb + " needs --project PROJECT");
    // The verb itself counts as a positional, so export needs exactly two, the verb and OUT, and
    // import at least two.
    if (positional.size() < 2 || (verb == "export" && positional.size() != 2))
        return UsageProblem(verb == "import" ? "glossary import takes one or more FILEs" : "glossary export takes OUT");
    const auto access =
        verb == "import" ? project::ProjectFile::Access::kReadWrite : project::ProjectFile::Access::kReadOnly;
    std::unique_ptr<project::ProjectFile> file;
    if (Status opened = project::ProjectFile::Open(*projectPath, access, file); !opened.ok())
        return Report(opened.message, kReadError);
    if (verb == "import") return Import(*file, std::vector<std::string>(positional.begin() + 1, positional.end()));
    std::size_t written = 0;
    if (Status exported = project::ExportProjectGlossary(*file, positional[1], written); !exported.ok())
        return Report(exported.message, kWriteError);
    Report(positional[1] + ": " + std::to_string(written) + " terms written (" + PairText(file->Settings()) + ").",
           kSuccess);
    return kSuccess;
}

}  // namespace murvo::cli
