// SPDX-License-Identifier: GPL-3.0-or-later
#include "MachineTranslation.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "TranslationMemory.h"

// Translates text with the apertium command, run as a child process that reads its input from a
// temporary file and writes its output into a pipe. The pair listing and the translation share one
// runner, which looks for the program again on each call, so nothing is cached in between. Two
// language tags are first turned into an installed pair, and that pair is then passed on with the
// tagged text. Failures come back as a Status, except in the listing, where a failure gives an
// empty list and so no pair.
extern char** environ;

namespace murvo::memory {

namespace {

// The three-letter codes Apertium names its pairs by, for the two-letter tags of the
// languages it has pairs for in Debian.
constexpr std::array<std::pair<const char*, const char*>, 24> kThreeLetterCodes{{
    {"af", "afr"}, {"an", "arg"}, {"ar", "ara"}, {"br", "bre"}, {"ca", "cat"}, {"cy", "cym"},
    {"da", "dan"}, {"de", "deu"}, {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"eu", "eus"},
    {"fr", "fra"}, {"gl", "glg"}, {"id", "ind"}, {"is", "isl"}, {"it", "ita"}, {"kk", "kaz"},
    {"ms", "msa"}, {"nl", "nld"}, {"oc", "oci"}, {"pt", "por"}, {"ro", "ron"}, {"sv", "swe"},
}};

// Cuts the tag at its first separator and lowers its case before the lookup: "es-ES" becomes "es",
// then "spa". A three-byte code is returned without a look at the table; a language the table
// lacks gives an empty string, which the caller takes as no pair.
std::string ThreeLetterCode(std::string_view language) {
    std::string primary(language.substr(0, language.find_first_of("-_@.")));
    for (char& c : primary)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (primary.size() == 3) return primary;
    for (const auto& [two, three] : kThreeLetterCodes)
        if (primary == two) return three;
    return {};
}

std::string FindApertium() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // The end is clamped to the string's length, so after the last folder `at` is one past that
    // length and the loop stops.
    for (std::size_t at = 0; at <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(at, end - at)) / "apertium";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        at = end + 1;
    }
    return {};
}

// Runs Apertium with `arguments`, `input` on its standard input: what it wrote, or a failure.
Status RunApertium(const std::vector<std::string>& arguments, const std::string& input, std::string& output) {
    const std::string program = FindApertium();
    if (program.empty()) return Status::Fail("apertium: it is not installed.");
    // The input goes through a file of our own, so that a long text cannot fill both pipes.
    std::random_device seed;
    const std::filesystem::path inFile =
        std::filesystem::temp_directory_path() / ("murvo-apertium-" + std::to_string(seed()) + ".txt");
    {
        // The stream lives in this inner scope so that it is flushed and closed before the child
        // opens the file.
        std::ofstream in(inFile, std::ios::binary);
        in << input;
        if (!in) return Status::Fail(inFile.string() + ": " + std::strerror(errno) + ".");
    }
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return Status::Fail(std::string("apertium: ") + std::strerror(errno) + ".");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order they are added: input from the file, output
    // into the pipe, the unused read end closed, messages discarded.
    posix_spawn_file_actions_addopen(&actions, 0, inFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    output.clear();
    if (spawned == 0) {
        char buffer[4096];
        // A read gives 0 only once no write end is open, which is why ours is closed before this
        // loop; left open, it would keep the loop waiting forever.
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            output.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(pipeEnds[0]);
    std::error_code ignored;
    std::filesystem::remove(inFile, ignored);
    // posix_spawn returns its error number instead of setting errno. No child exists in this case,
    // so there is none to wait for.
    if (spawned != 0) return Status::Fail(program + ": " + std::strerror(spawned) + ".");
    int status = 0;
    // The wait comes after the pipe is drained: a child with more output than the pipe holds
    // blocks until it is read, and would not exit.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Status::Fail(program + ": it failed (" + std::to_string(WEXITSTATUS(status)) + ").");
    return Status::Ok();
}

// The search goes on behind the inserted text, so that "&" can become "&amp;" without its new "&"
// being replaced again. `from` must not be empty, since an empty one matches everywhere.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::vector<std::string> ApertiumPairs() {
    std::vector<std::string> pairs;
    std::string listed;
    if (!RunApertium({"-l"}, {}, listed).ok()) return pairs;
    for (std::size_t at = 0; at < listed.size();) {
        const std::size_t end = std::min(listed.find('\n', at), listed.size());
        std::string line = listed.substr(at, end - at);
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (!line.empty()) pairs.push_back(line);
        at = end + 1;
    }
    return pairs;
}

std::string ApertiumPairFor(std::string_view source, std::string_view target) {
    const std::string from = ThreeLetterCode(source);
    const std::string to = ThreeLetterCode(target);
    // An unknown language returns here, before a process is started to list the pairs.
    if (from.empty() || to.empty()) return {};
    const std::string pair = from + "-" + to;
    for (const std::string& each : ApertiumPairs())
        if (each == pair) return pair;
    return {};
}

Status MachineTranslate(const std::string& pair, std::string_view tagged, std::string& translated) {
    // As markup, the tags are kept apart from the words by the engine's own formatter; an "&"
    // of the text is written as the markup's entity, so that none is read as one.
    std::string input = Replaced(std::string(tagged), "&", "&amp;");
    input = Replaced(std::move(input), "\n", " ");
    std::string output;
    // `translated` is assigned only after a successful run, so a failure leaves the caller's text
    // as it was.
    if (Status ran = RunApertium({"-u", "-f", "html", pair}, input + "\n", output); !ran.ok()) return ran;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    translated = Replaced(std::move(output), "&amp;", "&");
    return Status::Ok();
}

}  // namespace murvo::memory
