// Writes a deterministic game string table file of N entries for the benchmarks.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "GameTableGenerator.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_game_table ENTRIES OUT.bin\n";
        return 1;
    }
    char* end = nullptr;
    const unsigned long count = std::strtoul(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || count > 0xFFFFFFFFul) {
        std::cerr << "make_game_table: " << argv[1] << " is not an entry count\n";
        return 1;
    }
    const std::string bytes = murvo::bench::MakeGameTableBytes(static_cast<std::uint32_t>(count));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "make_game_table: cannot write " << argv[2] << '\n';
        return 3;
    }
    return 0;
}
