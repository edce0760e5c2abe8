# Puts the page together: the template with the page's own script (after
# the generated key table) and the worker's (the program, with the
# WebAssembly in it) written into it.
#
#   cmake -DTEMPLATE=shell.html -DPAGE=page.js -DKEYS=key_codes.js -DPROGRAM=vgademo.js -DOUT=vgademo.html -P assemble.cmake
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
string(REPLACE "{{{ PAGE }}}" "${page}" html "${html}")
string(REPLACE "{{{ PROGRAM }}}" "${program}" html "${html}")
file(WRITE ${OUT} "${html}")
