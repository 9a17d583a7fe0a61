# The Windows zip: cpack -G ZIP in the cross build folder makes skelvane-VERSION-win64.zip, one
# folder with skelvane.exe, the default settings where the program looks for them
# (share\skelvane\SKELVANE.INI), the README, the licence and README-Windows.txt.
install(TARGETS skelvane RUNTIME DESTINATION .)
install(FILES data/SKELVANE.INI DESTINATION share/skelvane)
install(FILES README.md LICENSE data/README-Windows.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME skelvane)
set(CPACK_PACKAGE_VENDOR "The Skelvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a netlist report into a circuit-board layout script")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME skelvane-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
