# Puts the page together: the template with the program's title,
# description, hint and icon (INFO: a file of set() calls, see
# vgademo_page.cmake) and the page's own script (after the generated key
# table) and the worker's (the program, with the WebAssembly in it) written
# into it.
#
#   cmake -DTEMPLATE=shell.html -DINFO=vgademo_page.cmake -DPAGE=page.js -DKEYS=key_codes.js -DPROGRAM=vgademo.js -DOUT=vgademo.html -P assemble.cmake
#
# Inside a <script> element the HTML parser ends the script at the first
# "</script", and "<!--" can make it read on past the real end; neither can
# be escaped in JavaScript as a whole, so a script holding one is refused.
file(READ ${TEMPLATE} html)
file(READ ${PAGE} page)
file(READ ${KEYS} keys)
string(PREPEND page "${keys}")
file(READ ${PROGRAM} program)
foreach(part page program)
  string(TOLOWER "${${part}}" lower)
  foreach(bad "</script" "<!--")
    string(FIND "${lower}" "${bad}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the ${part} script holds '${bad}' at byte ${at}: it would break the page's <script> element")
    endif()
  endforeach()
endforeach()

include(${INFO})
foreach(field PAGE_TITLE PAGE_DESCRIPTION PAGE_HINT PAGE_ICON)
  if("${${field}}" STREQUAL "")
    message(FATAL_ERROR "${INFO} sets no ${field}")
  endif()
endforeach()
# Text into an element or a quoted attribute.
function(html_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  string(REPLACE "'" "&#39;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
# The icon as a data: URL (the page's content policy allows images from
# data: only), its SVG text percent-encoded where a URL or the attribute
# needs it.
get_filename_component(icon_file ${PAGE_ICON} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
if(NOT IS_ABSOLUTE "${PAGE_ICON}")
  get_filename_component(info_dir ${INFO} DIRECTORY)
  set(icon_file ${info_dir}/${PAGE_ICON})
endif()
file(READ ${icon_file} icon)
string(STRIP "${icon}" icon)
foreach(pair "%;%25" "#;%23" "<;%3C" ">;%3E" "\";%22" "\n;%0A" "\r;%0D" "&;%26")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(REPLACE "${from}" "${to}" icon "${icon}")
endforeach()
set(icon "data:image/svg+xml,${icon}")

html_escape(title "${PAGE_TITLE}")
html_escape(description "${PAGE_DESCRIPTION}")
html_escape(hint "${PAGE_HINT}")
get_filename_component(program_name ${PROGRAM} NAME_WE)  # the program's name, as its native builds are named
string(REPLACE "{{{ NAME }}}" "${program_name}" html "${html}")
string(REPLACE "{{{ TITLE }}}" "${title}" html "${html}")
string(REPLACE "{{{ DESCRIPTION }}}" "${description}" html "${html}")
string(REPLACE "{{{ HINT }}}" "${hint}" html "${html}")
string(REPLACE "{{{ ICON }}}" "${icon}" html "${html}")
# The scripts last: their text is never searched for the fields' marks.
string(REPLACE "{{{ PAGE }}}" "${page}" html "${html}")
string(REPLACE "{{{ PROGRAM }}}" "${program}" html "${html}")
file(WRITE ${OUT} "${html}")
