# SPDX-License-Identifier: GPL-3.0-or-later
# Who makes the programs and where they live, and the release date: the package, the metainfo,
# the man pages and both programs' --version read them from here.
set(MURVO_MAINTAINER "MurvoEdit developers <murvoedit@example.org>"
    CACHE STRING "The maintainer named by the package, the metainfo and --version")
set(MURVO_HOMEPAGE "https://murvoedit.example.org"
    CACHE STRING "The project's homepage, named by the package, the metainfo and --version")
string(REGEX REPLACE "^.*<(.*)>.*$" "\\1" MURVO_MAINTAINER_EMAIL "${MURVO_MAINTAINER}")

# The release date is the moment SOURCE_DATE_EPOCH names (scripts/package-check sets it from
# the last commit), else the configure's; every format of it is taken here.
string(TIMESTAMP MURVO_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP MURVO_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP MURVO_RELEASE_MONTH "%B %Y" UTC)

configure_file(${CMAKE_CURRENT_LIST_DIR}/ProjectInfo.h.in ${CMAKE_BINARY_DIR}/generated/ProjectInfo.h @ONLY)
add_library(murvo_project_info INTERFACE)
target_include_directories(murvo_project_info INTERFACE ${CMAKE_BINARY_DIR}/generated)
