# SPDX-License-Identifier: GPL-3.0-or-later
# One page of the user guide: cmake -DCMARK=cmark -DIN=chapter.md -DOUT=chapter.html -P GuidePage.cmake
# The chapter's Markdown in cmark's HTML, its links to other chapters turned to their pages, an
# id on each heading for the links into a page, in a page titled by the chapter's first heading.
execute_process(COMMAND ${CMARK} ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark could not read ${IN}")
endif()

file(STRINGS ${IN} first LIMIT_COUNT 1)
string(REGEX REPLACE "^# " "" title "${first}")
string(REPLACE "`" "" title "${title}")

string(REGEX REPLACE "href=\"([^\":#]*)\\.md\"" "href=\"\\1.html\"" body "${body}")
string(REGEX REPLACE "href=\"([^\":#]*)\\.md#" "href=\"\\1.html#" body "${body}")

# Each heading gets the id the links use: its text in lower case, spaces as hyphens, other
# punctuation left out ("The preview's colours" is #the-previews-colours).
string(REGEX MATCHALL "<h[1-6]>[^\n]*</h[1-6]>" headings "${body}")
foreach(heading ${headings})
  string(REGEX REPLACE "<[^>]*>" "" text "${heading}")
  string(REPLACE "&amp;" "" text "${text}")
  string(REGEX REPLACE "&[a-z]+;" "" text "${text}")
  string(TOLOWER "${text}" id)
  string(REGEX REPLACE "[^a-z0-9 _-]" "" id "${id}")
  string(REPLACE " " "-" id "${id}")
  string(SUBSTRING "${heading}" 0 3 open)
  string(SUBSTRING "${heading}" 3 -1 rest)
  string(REPLACE "${heading}" "${open} id=\"${id}\"${rest}" body "${body}")
endforeach()

if(title STREQUAL "MurvoEdit user guide")
  set(nav "")
else()
  set(nav "<p class=\"nav\"><a href=\"index.html\">MurvoEdit user guide</a></p>\n")
endif()
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${title}</title>
<style>
body { max-width: 50em; margin: 1em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.4; }
img { max-width: 100%; }
table { border-collapse: collapse; }
th, td { border: 1px solid #888; padding: 0.2em 0.5em; }
code, pre { font-family: monospace; }
</style>
</head>
<body>
${nav}${body}</body>
</html>
")
