# The packages carry no build time: every date in them is the date of the newest entry of
# packaging/changelog, unless SOURCE_DATE_EPOCH says otherwise, as it does in Debian's own
# builds. So two builds of the same commit give the same bytes, wherever and whenever they run.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_dates REGEX "^ -- .*  ")
list(GET changelog_dates 0 newest_entry)
string(REGEX REPLACE "^ -- .*  " "" newest_date "${newest_entry}")
execute_process(COMMAND date -u -d "${newest_date}" +%s OUTPUT_VARIABLE CPACK_SOURCE_DATE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/cpack-project.cmake)
