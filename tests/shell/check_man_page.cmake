# The manual page's SYNOPSIS: each usage form of --help on a line of its
# own (help2man breaks between them when they are written "  or: ").
file(READ ${MAN_PAGE} page)
if(NOT page MATCHES "\n\\.SH SYNOPSIS\n(.*)\n\\.SH DESCRIPTION")
  message(FATAL_ERROR "${MAN_PAGE} has no SYNOPSIS followed by a DESCRIPTION")
endif()
set(synopsis "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "(^|\n)\\.B hxhost\n" forms "${synopsis}")
string(REGEX MATCHALL "\n\\.br\n" breaks "${synopsis}")
list(LENGTH forms form_count)
list(LENGTH breaks break_count)
if(NOT form_count EQUAL 4 OR NOT break_count EQUAL 3)
  message(FATAL_ERROR "the SYNOPSIS should hold 4 forms on lines of their own, "
                      "found ${form_count} forms and ${break_count} breaks:\n${synopsis}")
endif()
