// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Offline machine translation through Debian's Apertium, where it is installed with a pair for
// the languages: one more suggestion, never applied without the translator.
#include <string>
#include <string_view>
#include <vector>

#include "Status.h"

namespace murvo::memory {

// The pairs the installed Apertium translates ("eng-spa", "spa-eng"); none without Apertium.
std::vector<std::string> ApertiumPairs();

// The installed pair from `source` to `target` (tags as "en", "es-ES" or "eng"), or empty.
std::string ApertiumPairFor(std::string_view source, std::string_view target);

// `tagged` (UTF-8, its control codes as tags) translated by the pair: the tags are kept out of
// the engine as markup and put back where they stood in the sentence.
Status MachineTranslate(const std::string& pair, std::string_view tagged, std::string& translated);

}  // namespace murvo::memory
